/*
 * Draws chosen levels of a progressive mesh side by side into one picture, with a label strip
 * below. RenderLevels sets up one offscreen context and one camera for the full mesh, so that the
 * panels share a scale and can be compared. For each panel it extracts the level, unrolls it into
 * separate triangles, draws filled faces and then their edges, averages the oversized frame down
 * into the picture and writes the text. The context and the frame buffer are reused, so a panel
 * must be copied out before the next one is drawn.
 */
#include "Render.h"

#include "OffscreenGl.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int kSupersample = 2;        // drawn at twice the size, averaged down: smooth edges
// The lines start 2, 22, 42 and 62 pixels below the drawing, so a fifth would need a taller strip
// and a higher limit in the caption loop.
constexpr uint32_t kLabelHeight = 84;  // four lines of text
constexpr uint8_t kBackground = 250;

// Carries the function table because the destroy call is reached through it, not linked directly.
struct ContextDeleter {
    const OffscreenGl* gl;
    void operator()(osmesa_context* c) const { gl->OSMesaDestroyContext(c); }
};

// Vertices and normals of one level, three per triangle, so that each triangle carries its
// own normal (flat shading without relying on the provoking vertex).
void Unroll(const Level& level, std::vector<float>* xyz, std::vector<float>* normals)
{
    // The caller passes the same two vectors for every panel; clearing drops the previous level's
    // triangles.
    xyz->clear();
    normals->clear();
    for (size_t t = 0; t < level.indices.size(); t += 3) {
        const float* p[3];
        for (int c = 0; c < 3; ++c)
            p[c] = &level.positions[3 * (size_t)level.indices[t + c]];
        // The cross product of the two edges from the first corner gives the normal: for (0,0,0),
        // (1,0,0), (0,1,0) it is (0,0,1), towards a viewer who sees the corners counter-clockwise.
        const double e1[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const double e2[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        // A zero length must be skipped before the division below. Both arrays then stay equally
        // long, because a triangle adds to both or to neither.
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (length == 0)
            continue;  // no area, nothing to see
        for (int c = 0; c < 3; ++c) {
            xyz->insert(xyz->end(), p[c], p[c] + 3);
            for (int a = 0; a < 3; ++a)
                normals->push_back((float)(n[a] / length));
        }
    }
}

// Turns the model's up axis into y.
void RotateUp(const OffscreenGl* gl, char up)
{
    // Minus 90 degrees about x carries +z to +y, and plus 90 about z carries +x to +y. Any other
    // value of `up` leaves the model as it is.
    if (up == 'z')
        gl->glRotatef(-90, 1, 0, 0);
    if (up == 'x')
        gl->glRotatef(90, 0, 0, 1);
}

}  // namespace

// One panel per entry of `vertex_counts`, left to right; `captions` may be shorter, and panels
// without one show the counts alone. *picture is first assigned after both failure returns, so it
// is unchanged when this returns false.
bool RenderLevels(const ProgressiveMesh& pm, const std::vector<uint32_t>& vertex_counts, const RenderOptions& options,
                  Image* picture, std::string* error, const std::vector<std::string>& captions)
{
    const int w = (int)options.panel_width * kSupersample, h = (int)options.panel_height * kSupersample;
    const OffscreenGl* gl = LoadOffscreenGl(error);
    if (!gl)
        return false;
    // 24 depth bits, no stencil and no accumulation buffer. OSMesa draws straight into `frame`,
    // which must therefore stay allocated and unresized while the context is drawing.
    std::unique_ptr<osmesa_context, ContextDeleter> context(gl->OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr),
                                                            ContextDeleter{gl});
    std::vector<uint8_t> frame(4 * (size_t)w * h);
    if (!context || !gl->OSMesaMakeCurrent(context.get(), frame.data(), GL_UNSIGNED_BYTE, w, h)) {
        *error = "cannot make an offscreen OpenGL context (OSMesa)";
        return false;
    }

    // Frame the whole model: the sphere around its bounding box's centre through its farthest
    // vertex, seen with a 30 degree field of view across the panel's narrower side.
    const uint32_t n = pm.VertexCount();
    double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (uint32_t i = 0; i < n; ++i)
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], (double)pm.positions[3 * i + a]);
            hi[a] = std::max(hi[a], (double)pm.positions[3 * i + a]);
        }
    const double centre[3] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
    double radius = 0;
    for (uint32_t i = 0; i < n; ++i) {
        double d2 = 0;
        for (int a = 0; a < 3; ++a)
            d2 += std::pow(pm.positions[3 * i + a] - centre[a], 2);
        radius = std::max(radius, std::sqrt(d2));
    }
    // When all vertices coincide the radius is 0, which would put the eye in the model and make
    // the near and far planes equal.
    if (!(radius > 0))
        radius = 1;
    // A sphere touches the view cone at radius / sin(15 degrees); the 1.02 leaves a small margin.
    // Radius 1 gives a distance of about 3.94, with the planes at about 2.89 and 4.99, just clear
    // of the sphere.
    const double half_fov = 15 * M_PI / 180, distance = radius / std::sin(half_fov) * 1.02;
    const double aspect = (double)w / h, near_plane = distance - radius * 1.05, far_plane = distance + radius * 1.05;
    // The 15 degrees apply to the narrower side. In a panel half as wide as it is high, the half
    // height is doubled, and multiplying by the aspect of 0.5 brings the half width back to the 15
    // degree value.
    const double half_height = near_plane * std::tan(half_fov) * (aspect < 1 ? 1 / aspect : 1);

    *picture =
        Image(options.panel_width * (uint32_t)vertex_counts.size(), options.panel_height + kLabelHeight, kBackground);
    std::vector<float> xyz, normals;
    for (size_t panel = 0; panel < vertex_counts.size(); ++panel) {
        // ExtractLevel clamps the count, so the label below takes its numbers from the level and
        // not from the request.
        const Level level = ExtractLevel(pm, vertex_counts[panel]);
        Unroll(level, &xyz, &normals);

        gl->glViewport(0, 0, w, h);
        gl->glClearColor(kBackground / 255.0f, kBackground / 255.0f, kBackground / 255.0f, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl->glMatrixMode(GL_PROJECTION);
        gl->glLoadIdentity();
        gl->glFrustum(-half_height * aspect, half_height * aspect, -half_height, half_height, near_plane, far_plane);
        gl->glMatrixMode(GL_MODELVIEW);
        gl->glLoadIdentity();
        // A light from the upper left, fixed to the camera.
        const GLfloat light[4] = {-0.4f, 0.6f, 1.0f, 0.0f}, diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
        const GLfloat ambient[4] = {0.25f, 0.25f, 0.25f, 1};
        // OpenGL transforms a light position by the modelview matrix current at this call. It must
        // come while that is still the identity, or the light would turn with the model. The
        // fourth component, 0, makes it a direction.
        gl->glLightfv(GL_LIGHT0, GL_POSITION, light);
        gl->glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
        gl->glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        gl->glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);  // open meshes show their inside
        // These apply to a vertex in reverse order: centre to the origin, up axis to y, turn about
        // y, tilt about x, and last the move away from the eye.
        gl->glTranslated(0, 0, -distance);
        gl->glRotatef(options.tilt, 1, 0, 0);
        gl->glRotatef(-options.turn, 0, 1, 0);
        RotateUp(gl, options.up);
        gl->glTranslated(-centre[0], -centre[1], -centre[2]);

        gl->glEnable(GL_DEPTH_TEST);
        gl->glDepthFunc(GL_LEQUAL);
        gl->glEnable(GL_NORMALIZE);
        gl->glShadeModel(GL_FLAT);
        gl->glEnableClientState(GL_VERTEX_ARRAY);
        // OpenGL keeps only the pointers and reads the arrays at the draw calls, so `xyz` and
        // `normals` must not change until both draws are done.
        gl->glVertexPointer(3, GL_FLOAT, 0, xyz.data());
        gl->glEnableClientState(GL_NORMAL_ARRAY);
        gl->glNormalPointer(GL_FLOAT, 0, normals.data());
        const GLsizei corners = (GLsizei)(xyz.size() / 3);

        // Faces, pushed back a little so that the edges drawn next win the depth test.
        gl->glEnable(GL_LIGHTING);
        gl->glEnable(GL_LIGHT0);
        gl->glEnable(GL_COLOR_MATERIAL);
        gl->glColor3f(0.72f, 0.78f, 0.88f);
        gl->glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        gl->glEnable(GL_POLYGON_OFFSET_FILL);
        gl->glPolygonOffset(1, 1);
        gl->glDrawArrays(GL_TRIANGLES, 0, corners);
        gl->glDisable(GL_POLYGON_OFFSET_FILL);

        gl->glDisable(GL_LIGHTING);
        gl->glColor3f(0.12f, 0.16f, 0.26f);
        // 1.5 pixels in the frame, which average down to 0.75 in the picture.
        gl->glLineWidth(1.0f * kSupersample * 0.75f);
        gl->glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        gl->glDrawArrays(GL_TRIANGLES, 0, corners);
        gl->glDisableClientState(GL_NORMAL_ARRAY);
        gl->glDisableClientState(GL_VERTEX_ARRAY);
        // Drawing must be complete before the frame is read as plain memory below.
        gl->glFinish();

        // OSMesa's rows run from the bottom; average each 2 x 2 block into the picture.
        const uint32_t x0 = options.panel_width * (uint32_t)panel;
        for (uint32_t y = 0; y < options.panel_height; ++y)
            for (uint32_t x = 0; x < options.panel_width; ++x) {
                uint8_t* out = picture->At(x0 + x, y);
                for (int c = 0; c < 3; ++c) {
                    unsigned sum = 0;
                    for (int dy = 0; dy < kSupersample; ++dy)
                        for (int dx = 0; dx < kSupersample; ++dx) {
                            // With a panel 300 high, h is 600 and picture row 0 averages frame
                            // rows 599 and 598.
                            const size_t row = (size_t)(h - 1 - ((int)y * kSupersample + dy));
                            sum += frame[4 * (row * w + x * kSupersample + dx) + c];
                        }
                    out[c] = (uint8_t)(sum / (kSupersample * kSupersample));
                }
            }

        const uint8_t ink[3] = {40, 40, 40};
        // The counts, then the figures, broken after a comma where they are too wide for the
        // panel, and drawn at half the size only where that is not enough.
        std::vector<std::string> lines = {std::to_string(level.vertex_count) + " vertices",
                                          std::to_string(level.TriangleCount()) + " triangles"};
        // Measured at the larger scale; the 8 spare pixels leave 4 on either side of a centred
        // line.
        const auto fits = [&](const std::string& line) { return TextWidth(line, 2) + 8 <= (int)options.panel_width; };
        std::string rest = panel < captions.size() ? captions[panel] : "";
        // At most two caption lines follow the counts. `cut` moves back from comma to comma until
        // the piece fits: if "a, b, c" is too wide but "a, b" fits, the cut is 4 and the rest,
        // past the comma and space, is "c". With no usable comma, or on the last line, everything
        // left is taken so that no text is lost.
        while (!rest.empty() && lines.size() < 4) {
            size_t cut = rest.size();
            while (!fits(rest.substr(0, cut)) && cut != std::string::npos && cut > 0)
                cut = rest.rfind(", ", cut - 1);
            if (cut == std::string::npos || cut == 0 || lines.size() == 3)
                cut = rest.size();
            lines.push_back(rest.substr(0, cut));
            rest = cut < rest.size() ? rest.substr(cut + 2) : "";
        }
        for (size_t l = 0; l < lines.size(); ++l) {
            const int scale = fits(lines[l]) ? 2 : 1;
            DrawText(picture, (int)x0 + ((int)options.panel_width - TextWidth(lines[l], scale)) / 2,
                     (int)(options.panel_height + 2 + 20 * l), lines[l], scale, ink);
        }
        // Drawn last, over the first pixel column of the panel and through the label strip.
        if (panel > 0)  // a thin rule between the levels
            for (uint32_t y = 0; y < picture->height; ++y) {
                uint8_t* p = picture->At(x0, y);
                p[0] = p[1] = p[2] = 210;
            }
    }
    return true;
}
