#pragma once

// Small helpers that sit beside the mesh pipeline (Mesh::draw lives in
// mesh_draw.cpp; its declaration is in model/mesh.h).

#include "render/render_frame.h"

// 1 when 0 <= x < w and 0 <= y < h.
inline int inRect(int x, int y, int w, int h) { return x >= 0 && x < w && y >= 0 && y < h ? 1 : 0; }

// The single-precision remainder of x / y, with the sign of x.
float fmodFloat(float x, float y);
