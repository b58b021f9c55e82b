/*
 * An empty addMusicJobs that leaves the given job list unchanged.
 */
#include "asset_job.h"
void addMusicJobs(AssetJobs&) {}
