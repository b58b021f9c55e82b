#pragma once

#include <filesystem>

// Decodes an MP3 and writes a waveform and a spectrogram of it as PNG files
// into a folder, marking the times where the pictures change, and prints
// its length, level and peaks: for checking the soundtrack by eye.
// The plots cover [from, to) seconds (the whole file when to <= from).
// Returns a process exit status.
int plotMusic(const std::filesystem::path& mp3, const std::filesystem::path& outDir, double from = 0.0,
              double to = 0.0);
