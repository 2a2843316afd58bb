// The cost rules: every rounding of a move's cost, written once. A collapse's cost is
// T^uv_power x K^curvature_power x L^length_power (the texture term, the curvature, the edge
// length), each factor a float, the powers and the product double, and the product compared
// unrounded; the curvature is a maximum of minima of face terms (1.0002 - dot) x 0.5, each
// rounded to float where it is kept. The plain statement is the literal reading
// (progressive/reference/LiteralProgressive.cpp); everything here must round as it does.
#pragma once

#include "MeshModel.h"

#include <cmath>

namespace qx {

// Constants of the classification and the cost, as 32-bit floats; promoted to double where
// they meet a double.
constexpr float kLeastBorderDistance = 0.001f;
constexpr float kCurvatureFloor = 0.0001f;
constexpr float kFaceTermBias = 1.0002f;
constexpr float kHalf = 0.5f;
constexpr float kPenaltyBias = 0.01f;
constexpr float kPenaltyFactor = 9999.9f;
constexpr float kNoMoveCost = 1000000.0f;
constexpr float kLonelyCost = -0.01f;
constexpr float kDegreesToRadians = 0.017453292f;

// The parameters the cost reads, and what follows from them for the stored factors.
struct CostRules {
    float uv_power;
    float length_power;
    float curvature_power;
    bool factors_stored;  // neighbour entries hold T^uv_power and L^length_power (both powers 0 or 1)
};

inline double Power(float base, float exponent)
{
    if (exponent == 1.0f)
        return base;
    if (exponent == 0.0f)
        return 1.0;
    return std::pow((double)base, (double)exponent);
}

// The face terms' dot product of two normals, z first (the SSE2 lanes add in this order too).
inline double FaceDot(const WideNormal& a, const WideNormal& b)
{
    return a.z * b.z + a.y * b.y + a.x * b.x;
}

// The face term of two normals, (1.0002 - Dot(a, b)) x 0.5, the dot product z first;
// unrounded, and rounded to float where the curvature keeps it. Symmetric to the bit.
inline double NormalTermUnrounded(const WideNormal& a, const WideNormal& b)
{
    const double dot = FaceDot(a, b);
    return ((double)kFaceTermBias - dot) * (double)kHalf;
}

inline float NormalTerm(const WideNormal& a, const WideNormal& b)
{
    return (float)NormalTermUnrounded(a, b);
}

// Twice the face term, (float)(1.0002 - Dot(a, b)): halving a double is exact, and so is
// halving a float far above the smallest (a face term is above 0.0001), so that rounding
// twice the term is rounding the term and doubling it. A table of these keeps the order
// of the terms to the bit, and a curvature taken from it is halved once at the end.
inline float DoubledNormalTerm(const WideNormal& a, const WideNormal& b)
{
    const double dot = FaceDot(a, b);
    return (float)((double)kFaceTermBias - dot);
}

// The curvature's comparisons as written, for the terms of a non-finite normal: the running
// minimum takes a term unless it is below it, and the curvature takes a minimum unless it is
// above it, so that a NaN replaces either and the next value replaces a NaN. Min and max
// would drop the NaN instead; with finite terms (positive numbers) both give the same float.
inline float LiteralLeast(float least, double term)
{
    return !((double)least < term) ? (float)term : least;
}

inline float LiteralLargest(float curvature, float least)
{
    return !(curvature > least) ? least : curvature;
}

struct MoveFactors {
    float texture;
    float length;
};

inline MoveFactors ComputeMoveTerms(const Mesh& mesh, const CostRules& rules, uint32_t u, uint32_t v)
{
    const float* data_u = &mesh.cost_data[(size_t)u * mesh.cost_stride];
    const float* data_v = &mesh.cost_data[(size_t)v * mesh.cost_stride];
    const Vector3f delta = {(float)((double)data_v[0] - (double)data_u[0]),
                            (float)((double)data_v[1] - (double)data_u[1]),
                            (float)((double)data_v[2] - (double)data_u[2])};
    const float edge_length = (float)Length(delta);

    // Mean distance of the selected texture pairs; 1 when none is selected.
    float texture = 1.0f;
    if (mesh.pair_count != 0) {
        double sum = 0.0;
        for (uint32_t i = 0; i < mesh.pair_count; ++i) {
            P_UV a = {data_u[3 + 2 * i], data_u[4 + 2 * i]};
            P_UV b = {data_v[3 + 2 * i], data_v[4 + 2 * i]};
            sum += (double)a.dist(b);
        }
        texture = (float)(sum / (double)mesh.pair_count);
    }
    if (rules.factors_stored)
        return {(float)Power(texture, rules.uv_power), (float)Power(edge_length, rules.length_power)};
    return {texture, edge_length};
}

// Whether ComputeMoveTerms(mesh, rules, u, v) is {1, the edge's length}, the length being
// (float)Length(Difference(position of v, position of u)): no texture pairs, and L stored as
// it is (its power 1, or the powers taken where the cost is formed).
inline bool HasBareLengthFactor(const CostRules& rules, const Mesh& mesh)
{
    return mesh.pair_count == 0 && !(rules.factors_stored && rules.length_power == 0.0f);
}

// Cost of a move from its cached terms and its curvature: T^uv_power x K^curvature_power x
// L^length_power, multiplied in this order. Moving a border vertex inward, or a locked
// vertex at all, is penalised.
// `terms` is an entry of the neighbour pool, whose texture term stands at the same place.
inline double TextureFactor(const CostRules& rules, const ListPool& neighbours, const MoveTerms& terms)
{
    if (!neighbours.has_texture)
        return 1.0;  // T is 1 without pairs, and 1 to any power is 1
    const size_t entry = (size_t)(&terms - neighbours.payload.data());
    assert(entry < neighbours.texture.size());
    const float texture = neighbours.texture[entry];
    return rules.factors_stored ? (double)texture : Power(texture, rules.uv_power);
}

inline double LengthFactor(const CostRules& rules, const MoveTerms& terms)
{
    return rules.factors_stored ? (double)terms.length : Power(terms.length, rules.length_power);
}

// The curvature a move's cost reads: raised when the move takes u off a border or u is
// locked. Picked by index: a select of floats would be compiled as a branch, and which moves
// are penalised follows no pattern on a border.
[[gnu::always_inline]] inline float PenalisedCurvature(bool penalised, float curvature)
{
    const float choices[2] = {curvature, (float)(((double)curvature + (double)kPenaltyBias) * (double)kPenaltyFactor)};
    return choices[penalised];
}

[[gnu::always_inline]] inline double MoveCost(const CostRules& rules, const Mesh& mesh, bool u_border, bool u_locked,
                                              uint32_t v, const MoveTerms& terms, float curvature)
{
    curvature = PenalisedCurvature((u_border & !mesh.border[v]) | u_locked, curvature);
    return TextureFactor(rules, mesh.neighbours, terms) * Power(curvature, rules.curvature_power) *
        LengthFactor(rules, terms);
}

// Whether a move's cost is its curvature times its stored length factor, as MoveCost forms
// it: no texture term (1, and 1 x K is K), the length's power taken, and K to the power 1.
inline bool HasPlainCost(const CostRules& rules, const Mesh& mesh)
{
    return !mesh.neighbours.has_texture && rules.factors_stored && rules.curvature_power == 1.0f;
}

// Whether a move's cost is its stored texture factor times its curvature times its stored
// length factor, as MoveCost forms it: the factors' powers taken, and K to the power 1.
inline bool HasTexturedFanCost(const CostRules& rules, const Mesh& mesh)
{
    return mesh.neighbours.has_texture && rules.factors_stored && rules.curvature_power == 1.0f;
}

// Whether the cost grows with the curvature: positive finite texture and length factors.
inline bool HasMonotoneCost(const CostRules& rules, const Mesh& mesh, const MoveTerms& terms)
{
    const double texture = TextureFactor(rules, mesh.neighbours, terms);
    const double length = LengthFactor(rules, terms);
    return texture > 0.0 && length > 0.0 && std::isfinite(texture) && std::isfinite(length);
}

inline bool HasNaNFactor(const CostRules& rules, const Mesh& mesh, const MoveTerms& terms)
{
    return std::isnan(TextureFactor(rules, mesh.neighbours, terms)) || std::isnan(LengthFactor(rules, terms));
}

// The scan's choice among a vertex's moves, in list order: the stored cost is the running
// minimum rounded to float, so a later move wins only when its double cost is below that float
// (which decides ties). With no move below kNoMoveCost the vertex falls back to its first
// least-cost move that is not NaN, or to its first neighbour when every cost is NaN; that is
// rare, and found from the moves' costs only then.
struct MoveChoice {
    float cost = kNoMoveCost;
    uint32_t target = kNone;

    // Selects rather than branches: which move is the cheapest follows no pattern. Rounding
    // is monotone, so the lesser of the float and k rounded is k rounded exactly when k is
    // below the float, or the same float.
    void Offer(uint32_t n, double k)
    {
        const bool lower = k < (double)cost;
        target = lower ? n : target;
        const float rounded = (float)k;
        cost = rounded < cost ? rounded : cost;
    }

    // Stores the choice as u's cost and target; `costs` are the costs of u's moves, in the
    // order of its neighbours.
    void Store(Mesh& mesh, uint32_t u, const uint16_t* neighbours, const double* costs, uint32_t neighbour_count)
    {
        if (target == kNone) {
            target = neighbours[0];
            double fallback_cost = NAN;
            for (uint32_t i = 0; i < neighbour_count; ++i) {
                if (!std::isnan(costs[i]) && (std::isnan(fallback_cost) || costs[i] < fallback_cost)) {
                    target = neighbours[i];
                    fallback_cost = costs[i];
                }
            }
            if (!std::isnan(fallback_cost))
                cost = (float)fallback_cost;
        }
        mesh.cost[u] = cost;
        mesh.target[u] = target;
    }
};

}  // namespace qx
