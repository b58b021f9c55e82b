#pragma once

#include <functional>
#include <vector>

#include "mesh_builder.h"
#include "vec3.h"

// A square landscape: heights on a grid of n x n samples over size x size
// scene units about the origin, x to the east, y to the north, z up. Sample
// (i, j) is the middle of cell column i, row j, row 0 at the north edge, as
// a texture's texels lie when it drapes over the whole landscape.
class Heightfield {
public:
    Heightfield(int n, double size, const std::function<double(double x, double y)>& height);

    int samples() const { return n_; }
    double size() const { return size_; }
    // Height anywhere, bilinear between the samples.
    double at(double x, double y) const { return lookup(h_, x, y); }
    // Any field of one value a sample (such as sunlight's), bilinear.
    double lookup(const std::vector<float>& field, double x, double y) const;
    // Scene position of a sample's middle.
    double xOf(int i) const { return (i + 0.5) / n_ * size_ - size_ / 2; }
    double yOf(int j) const { return size_ / 2 - (j + 0.5) / n_ * size_; }
    // The unit normal anywhere, from the heights a sample either side.
    V3 normalAt(double x, double y) const;
    // 1 where a sample sees the light (a direction towards it), down to 0
    // in the shadow of higher ground; softened over a few samples.
    std::vector<float> sunlight(const V3& towardsLight) const;

    // The landscape as a grid of cells x cells squares, two triangles each,
    // textured with the whole texture.
    MeshBuilder mesh(int cells) const;

private:
    int n_;
    double size_;
    std::vector<float> h_;
};

// A smooth curve through control points (Catmull-Rom), walked by
// distance along it.
class Path {
public:
    Path(std::vector<V3> controls, bool closed);

    double length() const { return total_; }
    // The distance along the curve to control point i.
    double controlDistance(size_t i) const;
    // The point at distance s along the curve (wrapped on a closed curve,
    // clamped on an open one) and its unit direction.
    V3 at(double s) const;
    V3 direction(double s) const;

private:
    static constexpr int kPerSegment = 48;
    std::vector<V3> points_; // dense samples, kPerSegment a segment
    std::vector<double> distance_;
    double total_ = 0;
    bool closed_;
};

// The distance in the x-y plane from any point of a square to a path,
// worked out once on a grid of g x g points over the square and bilinear
// between them.
class PathDistance {
public:
    PathDistance(const Path& path, double size, int g);
    double at(double x, double y) const;

private:
    double size_;
    int g_;
    std::vector<float> d_;
};
