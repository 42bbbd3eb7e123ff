// Runs the glow shader's GL variants for real: Mesa's software renderer through EGL
// without a display. Each variant draws a quad into a 65 x 65 float framebuffer; the
// pixels read back are compared with the glow formula worked out here.
//
// The quad's texture coordinates are stretched so that pixel centre i lands on
// u = i / 64: column 0 and 64 lie on the item's border, column 32 on its centre.

#include "zshaderpack.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
// Set before gl3.h is included, this leaves out its function prototypes while the PFN types and
// enumerations stay. Calls go through the Gl table below, so a direct glClear() does not compile
// here by accident.
#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace zshaderpack;

namespace {

// An odd size gives the image a true centre pixel, 32, with 32 steps on each side. The step of
// 1/64 is exact in binary, so column * kStep carries no rounding error.
constexpr int kSize = 65;
constexpr double kStep = 1.0 / (kSize - 1);

// The GL entry points, all taken from eglGetProcAddress so that one table serves the
// ES and the desktop contexts.
#define VERDANT_GL_FUNCTIONS(X)                                                                  \
    X(PFNGLGETSTRINGPROC, GetString)                                                             \
    X(PFNGLGETERRORPROC, GetError)                                                               \
    X(PFNGLCREATESHADERPROC, CreateShader)                                                       \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                       \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                                     \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                         \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                               \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                     \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                                       \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                                           \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                         \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                       \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                             \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                                           \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                           \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                                           \
    X(PFNGLGETUNIFORMBLOCKINDEXPROC, GetUniformBlockIndex)                                       \
    X(PFNGLUNIFORMBLOCKBINDINGPROC, UniformBlockBinding)                                         \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                                           \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                                           \
    X(PFNGLBUFFERDATAPROC, BufferData)                                                           \
    X(PFNGLBINDBUFFERBASEPROC, BindBufferBase)                                                   \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                                 \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                                 \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                         \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                 \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                                               \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                                               \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                                         \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                                 \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                 \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                                 \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                                   \
    X(PFNGLVIEWPORTPROC, Viewport)                                                               \
    X(PFNGLDISABLEPROC, Disable)                                                                 \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                                           \
    X(PFNGLCLEARPROC, Clear)                                                                     \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                                           \
    X(PFNGLREADPIXELSPROC, ReadPixels)

// The members are null until load() has run; createContext() calls it once the context is current.
// An entry point added to the list above becomes both a member and a lookup.
struct Gl {
#define X(type, name) type name = nullptr;
    VERDANT_GL_FUNCTIONS(X)
#undef X

    // Empty when all were found, else the first missing name.
    std::string load()
    {
// Clear, for example, is looked up as "glClear". The return leaves load() at the first miss, with
// the later members still null. A found pointer alone does not prove that the context supports the
// function.
#define X(type, name)                                                                            \
    name = reinterpret_cast<type>(eglGetProcAddress("gl" #name));                                \
    if (!name)                                                                                   \
        return "gl" #name;
        VERDANT_GL_FUNCTIONS(X)
#undef X
        return {};
    }
};

// Codes not listed here come back in hexadecimal, 0x300D as "0x300d". Reading eglGetError() resets
// it, so callers fetch the code once, straight after the call that failed.
std::string eglErrorName(EGLint e)
{
    switch (e) {
    case EGL_SUCCESS: return "EGL_SUCCESS";
    case EGL_NOT_INITIALIZED: return "EGL_NOT_INITIALIZED";
    case EGL_BAD_ACCESS: return "EGL_BAD_ACCESS";
    case EGL_BAD_ALLOC: return "EGL_BAD_ALLOC";
    case EGL_BAD_ATTRIBUTE: return "EGL_BAD_ATTRIBUTE";
    case EGL_BAD_CONFIG: return "EGL_BAD_CONFIG";
    case EGL_BAD_CONTEXT: return "EGL_BAD_CONTEXT";
    case EGL_BAD_DISPLAY: return "EGL_BAD_DISPLAY";
    case EGL_BAD_MATCH: return "EGL_BAD_MATCH";
    case EGL_BAD_PARAMETER: return "EGL_BAD_PARAMETER";
    default: {
        char b[16];
        std::snprintf(b, sizeof b, "0x%04x", static_cast<unsigned>(e));
        return b;
    }
    }
}

// The glow parameters a draw uses.
struct Glow {
    float relativeSizeX, relativeSizeY, spread;
};

// The four components differ, so swapped channels show up in a comparison. At full glow the
// expected pixel is this colour times kOpacity: 0.15, 0.3, 0.45, 0.6.
constexpr std::array<float, 4> kColor = {0.2f, 0.4f, 0.6f, 0.8f};
constexpr float kOpacity = 0.75f;

// The smoothstep curve: 0 up to edge0, 1 from edge1 on. The edges must differ, since their
// distance is the divisor. hermite(0, 0.25, 0.15625) has t = 0.625 and gives 0.390625 * 1.75 =
// 0.68359375.
double hermite(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// The alpha of the glow's second step: the product of the two edge fall-offs. A band
// without width has no fall-off: 1 everywhere but on the edge.
double glowAlpha(const Glow &g, double u, double v)
{
    const auto falloff = [](double band, double d) { return band > 0 ? hermite(0, band, d) : (d > 0 ? 1.0 : 0.0); };
    // The distance to the nearer of the two opposite borders: 0 on a border, 0.5 at the centre.
    // For u = 10/64 it is 0.5 - 0.34375 = 0.15625, and the same for u = 54/64.
    const double dx = 0.5 - std::abs(0.5 - u);
    const double dy = 0.5 - std::abs(0.5 - v);
    return falloff(g.relativeSizeX, dx) * falloff(g.relativeSizeY, dy);
}

// The factor the colour is multiplied with: m squared, m the clamped ramp from spread to
// 1 - spread, a step at spread when that ramp has no width.
double glowFactor(const Glow &g, double u, double v)
{
    const double alpha = glowAlpha(g, u, v);
    // With spread 0.2 the ramp is 0.6 wide, so alpha 0.5 gives m = 0.3 / 0.6 = 0.5 and a factor of
    // 0.25. From spread 0.5 on the width is zero or negative, and the step is taken instead of a
    // division.
    const double width = 1 - 2 * double(g.spread);
    const double m = width > 0 ? std::clamp((alpha - g.spread) / width, 0.0, 1.0) : (alpha > g.spread ? 1.0 : 0.0);
    return m * m;
}

using Pixel = std::array<float, 4>;

struct Image {
    std::vector<float> rgba; // kSize * kSize pixels, row 0 at v = 0
    // Column comes first, though the storage goes row by row: at(10, 5) starts at float (5 * 65 +
    // 10) * 4 = 1340. The indices are not checked and must lie in 0 to kSize - 1.
    Pixel at(int column, int row) const
    {
        const float *p = &rgba[(std::size_t(row) * kSize + column) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

// How a variant is run: the context it needs and the vertex stage that feeds it.
struct Target {
    const char *variant; // Variant::name()
    EGLenum api;
    EGLint renderableBit;
    // Pairs of an EGL attribute and its value. The list must end with EGL_NONE, because
    // eglCreateContext gets only the pointer and no length.
    std::vector<EGLint> contextAttributes;
    // Must feed the output zu_TexCoord0 and name its inputs position and texCoord, the names
    // createProgram() binds to locations 0 and 1.
    const char *vertexShader;
};

// The three vertex stages do the same work in the syntax of their language: attribute and varying
// for ES 100 and 120, in and out for 150. Positions are passed on as clip coordinates, without any
// matrix.
const char *const kVertexEs100 = "#version 100\n"
                                 "attribute highp vec2 position;\n"
                                 "attribute highp vec2 texCoord;\n"
                                 "varying highp vec2 zu_TexCoord0;\n"
                                 "void main() { zu_TexCoord0 = texCoord; gl_Position = vec4(position, 0.0, 1.0); }\n";
const char *const kVertex120 = "#version 120\n"
                               "attribute vec2 position;\n"
                               "attribute vec2 texCoord;\n"
                               "varying vec2 zu_TexCoord0;\n"
                               "void main() { zu_TexCoord0 = texCoord; gl_Position = vec4(position, 0.0, 1.0); }\n";
const char *const kVertex150 = "#version 150\n"
                               "in vec2 position;\n"
                               "in vec2 texCoord;\n"
                               "out vec2 zu_TexCoord0;\n"
                               "void main() { zu_TexCoord0 = texCoord; gl_Position = vec4(position, 0.0, 1.0); }\n";

// GoogleTest finds this overload by argument lookup and prints the variant's name for a parameter
// instead of its raw bytes.
void PrintTo(const Target &t, std::ostream *os) { *os << t.variant; }

// The ES 100 shader runs in an ES 3.0 context, which still accepts that language. GLSL 120 asks
// for the compatibility profile, as a core profile need not accept its attribute and varying
// syntax.
const Target kTargets[] = {
    {"GLSL ES 100", EGL_OPENGL_ES_API, EGL_OPENGL_ES3_BIT,
     {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE}, kVertexEs100},
    {"GLSL 120", EGL_OPENGL_API, EGL_OPENGL_BIT,
     {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 2, EGL_CONTEXT_OPENGL_PROFILE_MASK,
      EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE},
     kVertex120},
    {"GLSL 150", EGL_OPENGL_API, EGL_OPENGL_BIT,
     {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 2, EGL_CONTEXT_OPENGL_PROFILE_MASK,
      EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE},
     kVertex150},
};

// The pack is read once for the suite, while each test gets a context of its own. SetUp() works in
// a fixed order: variant, context, program, then framebuffer and quad. After that draw() can be
// called repeatedly, and only the uniform data changes between draws.
class GlowRender : public testing::TestWithParam<Target> {
protected:
    static void SetUpTestSuite()
    {
        // Binary mode keeps the bytes as they are on every platform. Nothing is asserted here: the
        // result and its error text are kept, and SetUp() reports them in each test.
        std::ifstream in(VERDANT_SHADER_PACK_BUILT, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        s_pack = read(bytes, &error);
        s_packError = error;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_pack) << VERDANT_SHADER_PACK_BUILT << ": " << s_packError;
        // m_variant points into s_pack, which is static and not changed after the suite's setup,
        // so the pointer stays good for the whole test. If a name occurred twice, the last one
        // would be used.
        for (const Variant &v : s_pack->variants)
            if (v.name() == GetParam().variant)
                m_variant = &v;
        ASSERT_TRUE(m_variant) << "the pack has no " << GetParam().variant << " variant";
        // A failed ASSERT only leaves the helper it stands in. This wrapper makes SetUp() return
        // as well; otherwise createProgram() would go on and call entry points that are still
        // null.
        ASSERT_NO_FATAL_FAILURE(createContext());
        ASSERT_NO_FATAL_FAILURE(createProgram());
        ASSERT_NO_FATAL_FAILURE(createTargets());
    }

    void TearDown() override
    {
        // This also runs when SetUp() stopped early, so display and context are each tested first.
        // The context is released before it is destroyed, since a current one would live on until
        // released. Shaders, buffers and the framebuffer go with the context and are not deleted
        // one by one.
        if (m_display != EGL_NO_DISPLAY) {
            eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (m_context != EGL_NO_CONTEXT)
                eglDestroyContext(m_display, m_context);
            eglTerminate(m_display);
        }
    }

    // A context of the target's API on Mesa's surfaceless platform, current without a
    // surface; every step that fails says which EGL call and why.
    void createContext()
    {
        // Asked without a display, EGL lists its client extensions, or returns null if it does not
        // support that query. Hence the null test before strstr and again in the message.
        const char *clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        ASSERT_TRUE(clientExtensions && std::strstr(clientExtensions, "EGL_MESA_platform_surfaceless"))
            << "EGL offers no surfaceless platform (EGL_MESA_platform_surfaceless); client extensions: "
            << (clientExtensions ? clientExtensions : "none");
        const auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        ASSERT_TRUE(getPlatformDisplay) << "eglGetPlatformDisplayEXT is missing";
        m_display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        ASSERT_NE(m_display, EGL_NO_DISPLAY) << "eglGetPlatformDisplayEXT(surfaceless): " << eglErrorName(eglGetError());
        EGLint major = 0, minor = 0;
        if (!eglInitialize(m_display, &major, &minor)) {
            // The code is fetched before any other EGL call can replace it. Clearing m_display
            // then keeps TearDown() from using a display that was never initialized.
            const EGLint e = eglGetError();
            m_display = EGL_NO_DISPLAY;
            FAIL() << "eglInitialize on the surfaceless platform: " << eglErrorName(e);
        }
        const Target &t = GetParam();
        // The bound API is state of the thread and decides which kind of context eglCreateContext
        // makes. It must be set before that call, and again in each test, because the targets
        // differ.
        ASSERT_TRUE(eglBindAPI(t.api)) << "eglBindAPI: " << eglErrorName(eglGetError());
        // The surface type has to be given as 0: left out, it defaults to EGL_WINDOW_BIT and would
        // ask for window support, which drawing without a surface does not need.
        const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, t.renderableBit, EGL_SURFACE_TYPE, 0, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        // eglChooseConfig also succeeds when nothing matches and then sets count to 0, so both are
        // tested. In that case the message ends in EGL_SUCCESS.
        ASSERT_TRUE(eglChooseConfig(m_display, configAttributes, &config, 1, &count) && count == 1)
            << "eglChooseConfig found no config for the API: " << eglErrorName(eglGetError());
        m_context = eglCreateContext(m_display, config, EGL_NO_CONTEXT, t.contextAttributes.data());
        ASSERT_NE(m_context, EGL_NO_CONTEXT) << "eglCreateContext for " << t.variant << ": "
                                             << eglErrorName(eglGetError());
        // With no surface there is no default framebuffer to draw to; the drawing goes to the one
        // createTargets() binds.
        ASSERT_TRUE(eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context))
            << "eglMakeCurrent without a surface: " << eglErrorName(eglGetError());
        const std::string missing = m_gl.load();
        ASSERT_TRUE(missing.empty()) << "no entry point " << missing;
        // Renderer and version go into the test report, to tell which driver gave a result.
        const char *renderer = reinterpret_cast<const char *>(m_gl.GetString(GL_RENDERER));
        const char *version = reinterpret_cast<const char *>(m_gl.GetString(GL_VERSION));
        RecordProperty("renderer", renderer ? renderer : "?");
        RecordProperty("gl_version", version ? version : "?");
    }

    // Returns 0 on failure. ADD_FAILURE is used because the fatal assertions need a function
    // returning void. createProgram() compiles both stages before it checks them, so one run shows
    // the errors of both.
    GLuint compile(GLenum stage, const std::string &source)
    {
        const GLuint shader = m_gl.CreateShader(stage);
        const char *text = source.c_str();
        m_gl.ShaderSource(shader, 1, &text, nullptr);
        m_gl.CompileShader(shader);
        GLint ok = 0;
        m_gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            // Zeroed, so it prints as an empty string if the driver writes nothing. A longer log
            // is cut to 4095 characters.
            char log[4096] = {};
            m_gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
            ADD_FAILURE() << (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") << " shader does not compile:\n"
                          << log << "\n" << source;
            return 0;
        }
        return shader;
    }

    void createProgram()
    {
        const GLuint vs = compile(GL_VERTEX_SHADER, GetParam().vertexShader);
        const GLuint fs = compile(GL_FRAGMENT_SHADER, std::string(m_variant->code.begin(), m_variant->code.end()));
        ASSERT_TRUE(vs && fs);
        m_program = m_gl.CreateProgram();
        m_gl.AttachShader(m_program, vs);
        m_gl.AttachShader(m_program, fs);
        // Attribute locations take effect only when the program is linked, so they are bound
        // first. 0 and 1 are the indices createTargets() gives to VertexAttribPointer.
        m_gl.BindAttribLocation(m_program, 0, "position");
        m_gl.BindAttribLocation(m_program, 1, "texCoord");
        m_gl.LinkProgram(m_program);
        GLint ok = 0;
        m_gl.GetProgramiv(m_program, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[4096] = {};
            m_gl.GetProgramInfoLog(m_program, sizeof log, nullptr, log);
            FAIL() << "program does not link:\n" << log;
        }
        // The program stays current from here on; Uniform4fv in draw() writes to whichever program
        // is current.
        m_gl.UseProgram(m_program);

        // Languages without uniform blocks carry the block as vec4 <name>[size / 16];
        // the others bind it to the reflected binding.
        const UniformBlock &block = s_pack->block;
        // Desktop GLSL has uniform blocks from 1.40 on, and ES variants are treated as having none
        // whatever their version. So ES 100 and GLSL 120 take the array, GLSL 150 the block.
        m_blockIsArray = (m_variant->flags & kFlagEs) || m_variant->version < 140;
        if (m_blockIsArray) {
            // The bare array name gives the location of element 0, from which draw() sets the
            // whole array. A result of -1 means that the linked program has no active uniform of
            // that name.
            m_arrayLocation = m_gl.GetUniformLocation(m_program, block.name.c_str());
            ASSERT_GE(m_arrayLocation, 0) << "no uniform array " << block.name;
        } else {
            const GLuint index = m_gl.GetUniformBlockIndex(m_program, block.name.c_str());
            ASSERT_NE(index, GL_INVALID_INDEX) << "no uniform block " << block.name;
            // GLSL 150 cannot state a binding in the source, so the block is tied here to the same
            // point the buffer is bound to below.
            m_gl.UniformBlockBinding(m_program, index, block.binding);
            GLuint ubo = 0;
            m_gl.GenBuffers(1, &ubo);
            // This buffer stays bound to GL_UNIFORM_BUFFER, and draw() relies on that: it refills
            // the buffer through the target without binding it again. The indexed binding refers
            // to the buffer object and survives the refill.
            m_gl.BindBuffer(GL_UNIFORM_BUFFER, ubo);
            m_gl.BufferData(GL_UNIFORM_BUFFER, block.size, nullptr, GL_DYNAMIC_DRAW);
            m_gl.BindBufferBase(GL_UNIFORM_BUFFER, block.binding, ubo);
        }
    }

    void createTargets()
    {
        GLuint renderbuffer = 0, framebuffer = 0;
        m_gl.GenRenderbuffers(1, &renderbuffer);
        m_gl.BindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        // Float storage keeps values unrounded and unclamped. Eight bits per channel would round
        // to steps of about 0.004, far above the tolerances used, and would lose the negative
        // clear colour.
        m_gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA32F, kSize, kSize);
        m_gl.GenFramebuffers(1, &framebuffer);
        m_gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        m_gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
        const GLenum status = m_gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
        ASSERT_EQ(status, GLenum(GL_FRAMEBUFFER_COMPLETE)) << "a 32-bit float framebuffer is not renderable here";

        // A strip over the whole viewport; u and v run from -1/128 to 1 + 1/128 so that
        // the pixel centres fall on multiples of 1/64.
        const float lo = float(-0.5 * kStep), hi = float(1 + 0.5 * kStep);
        // Four vertices of x, y, u, v: bottom left, bottom right, top left, top right. Pixel
        // centre i lies (i + 0.5) / 65 of the way across a range 65/64 wide that starts at -1/128,
        // so u = (i + 0.5) / 64 - 1/128 = i / 64.
        const float quad[] = {-1, -1, lo, lo, 1, -1, hi, lo, -1, 1, lo, hi, 1, 1, hi, hi};
        GLuint vao = 0, vbo = 0;
        m_gl.GenVertexArrays(1, &vao);
        // A core profile draws only with a vertex array object bound. It records the pointers and
        // enabled arrays set below, so draw() need not repeat them.
        m_gl.BindVertexArray(vao);
        m_gl.GenBuffers(1, &vbo);
        m_gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
        m_gl.BufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
        m_gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
        // The stride is 16 bytes, and the pointer argument is a byte offset into the bound buffer:
        // u and v start 8 bytes into each vertex.
        m_gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                                 reinterpret_cast<const void *>(2 * sizeof(float)));
        m_gl.EnableVertexAttribArray(0);
        m_gl.EnableVertexAttribArray(1);
        m_gl.Viewport(0, 0, kSize, kSize);
        // Blending would mix the shader's output with the clear colour, and the comparisons need
        // that output unchanged.
        m_gl.Disable(GL_BLEND);
        m_gl.Disable(GL_DITHER);
        // The first time errors are read in this context, so a mistake in any GL call since its
        // creation can surface here, not just one from this function.
        ASSERT_EQ(m_gl.GetError(), GLenum(GL_NO_ERROR));
    }

    // The block's bytes in standard layout, each member placed at its reflected offset.
    std::vector<float> blockData(const Glow &g)
    {
        const UniformBlock &block = s_pack->block;
        // Counted in floats, while the reflected size and offsets are in bytes; hence the
        // divisions by 4. Padding and members not filled in below stay 0.
        std::vector<float> data(block.size / 4, 0.0f);
        const auto put = [&](const char *name, MemberType type, std::initializer_list<float> values) {
            const BlockMember *m = block.member(name);
            // A member that is missing or of another type is reported and skipped, so no value is
            // written through a null pointer or with the wrong shape.
            EXPECT_TRUE(m && m->type == type) << name;
            if (m && m->type == type)
                std::copy(values.begin(), values.end(), data.begin() + m->offset / 4);
        };
        put("zu_Matrix", MemberType::Mat4, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        put("zu_Opacity", MemberType::Float, {kOpacity});
        put("relativeSizeX", MemberType::Float, {g.relativeSizeX});
        put("relativeSizeY", MemberType::Float, {g.relativeSizeY});
        put("spread", MemberType::Float, {g.spread});
        put("color", MemberType::Vec4, {kColor[0], kColor[1], kColor[2], kColor[3]});
        return data;
    }

    // Can be called many times in a test: each call replaces the whole uniform data and clears the
    // framebuffer, so no earlier glow shows through.
    Image draw(const Glow &g)
    {
        const std::vector<float> data = blockData(g);
        // The count is in vec4s: a block of 112 bytes would be 28 floats and 7 vec4s. The block
        // size must be a multiple of 16, or the division would drop its tail.
        if (m_blockIsArray)
            m_gl.Uniform4fv(m_arrayLocation, GLsizei(data.size() / 4), data.data());
        else
            m_gl.BufferData(GL_UNIFORM_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_DYNAMIC_DRAW);
        // Cleared to a colour the shader never gives, so an undrawn pixel shows.
        m_gl.ClearColor(-1, -1, -1, -1);
        m_gl.Clear(GL_COLOR_BUFFER_BIT);
        m_gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        Image image;
        image.rgba.resize(std::size_t(kSize) * kSize * 4);
        // A pixel takes 16 bytes, so rows are packed without padding and fit the vector sized
        // above. GL reads from the bottom row up, which puts v = 0 in row 0.
        m_gl.ReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_FLOAT, image.rgba.data());
        EXPECT_EQ(m_gl.GetError(), GLenum(GL_NO_ERROR));
        return image;
    }

    // The factor scales all four components, alpha included, as premultiplied colour needs.
    static void expectPixel(const Pixel &p, double factor, float tolerance, const std::string &where)
    {
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(p[c], kColor[c] * kOpacity * factor, tolerance) << where << " component " << c;
    }

    static inline std::optional<ShaderPack> s_pack;
    static inline std::string s_packError;
    const Variant *m_variant = nullptr;
    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLContext m_context = EGL_NO_CONTEXT;
    Gl m_gl;
    GLuint m_program = 0;
    bool m_blockIsArray = false;
    GLint m_arrayLocation = -1;
};

// Bands that meet at the centre, narrower ones, ramps, steps and bands of no width. The centre
// test expects full colour, so a new entry must keep both sizes at 0.5 or less and the spread
// below 1.
const Glow kGlows[] = {
    {0.5f, 0.5f, 0.0f},  {0.25f, 0.1f, 0.0f},  {0.3f, 0.45f, 0.2f}, {0.5f, 0.2f, 0.5f},
    {0.1f, 0.1f, 0.75f}, {0.0f, 0.25f, 0.0f},  {0.0f, 0.0f, 0.3f},
};

std::string describe(const Glow &g)
{
    return "relativeSize " + std::to_string(g.relativeSizeX) + " x " + std::to_string(g.relativeSizeY) + ", spread "
        + std::to_string(g.spread);
}

// At pixel 32 both distances are 0.5, which is at or past the end of each band in kGlows. Alpha is
// then 1, and so is the factor for every spread in the list.
TEST_P(GlowRender, CentreIsColourTimesOpacity)
{
    for (const Glow &g : kGlows) {
        const Image image = draw(g);
        expectPixel(image.at(kSize / 2, kSize / 2), 1.0, 1e-6f, describe(g));
    }
}

// On a border one distance is 0, so alpha is 0 whatever the other side gives, and bands of no
// width count as 0 there too.
TEST_P(GlowRender, BorderIsTransparent)
{
    for (const Glow &g : kGlows) {
        const Image image = draw(g);
        for (int i = 0; i < kSize; ++i)
            for (const auto &[column, row] : {std::pair{0, i}, {kSize - 1, i}, {i, 0}, {i, kSize - 1}})
                expectPixel(image.at(column, row), 0.0, 1e-6f,
                            describe(g) + " at " + std::to_string(column) + "," + std::to_string(row));
    }
}

TEST_P(GlowRender, SpreadZeroGivesAlphaSquared)
{
    // At u = 10/64, v = 5/64 inside both bands: alpha is well away from 0 and 1, so alpha
    // squared and alpha differ plainly.
    const Glow g{0.25f, 0.1f, 0.0f};
    const Image image = draw(g);
    // The two fall-offs are about 0.684 and 0.877, so alpha is about 0.600 and its square 0.360.
    // The assertion below makes sure the chosen pixel can still tell the two apart if the numbers
    // are changed.
    const double alpha = hermite(0, 0.25, 10 * kStep) * hermite(0, 0.1, 5 * kStep);
    ASSERT_GT(alpha - alpha * alpha, 0.1);
    expectPixel(image.at(10, 5), alpha * alpha, 1e-5f, "at 10,5");
}

TEST_P(GlowRender, MatchesTheGlowFormulaEverywhere)
{
    for (const Glow &g : kGlows) {
        const Image image = draw(g);
        for (int row = 0; row < kSize; ++row)
            for (int column = 0; column < kSize; ++column) {
                const double u = column * kStep, v = row * kStep;
                // Where the fall-off is a step, pixels right at its threshold may go either way.
                if (g.spread >= 0.5f && std::abs(glowAlpha(g, u, v) - g.spread) < 1e-4)
                    continue;
                expectPixel(image.at(column, row), glowFactor(g, u, v), 2e-5f,
                            describe(g) + " at " + std::to_string(column) + "," + std::to_string(row));
            }
        // Stops after the first glow that fails; one wrong glow can already report up to 65 * 65 *
        // 4 = 16900 components.
        if (HasFailure())
            return;
    }
}

TEST_P(GlowRender, SpreadOfHalfOrMoreIsAStep)
{
    for (const Glow &g : {Glow{0.5f, 0.2f, 0.5f}, Glow{0.1f, 0.1f, 0.75f}, Glow{0.5f, 0.5f, 1.0f}}) {
        const Image image = draw(g);
        // These count what the formula expects, not what was drawn. They make sure that the pixel
        // checks below covered both sides of the step.
        int full = 0, none = 0;
        for (int row = 0; row < kSize; ++row)
            for (int column = 0; column < kSize; ++column) {
                const double alpha = glowAlpha(g, column * kStep, row * kStep);
                // The shader's float alpha may differ slightly from the double worked out here,
                // and right at the threshold that would turn 0 into 1.
                if (std::abs(alpha - g.spread) < 1e-4)
                    continue;
                const Pixel p = image.at(column, row);
                const bool on = alpha > g.spread;
                (on ? full : none) += 1;
                expectPixel(p, on ? 1.0 : 0.0, 1e-6f,
                            describe(g) + " at " + std::to_string(column) + "," + std::to_string(row));
            }
        // Both sides of the step are seen, except at spread 1 where nothing exceeds it.
        EXPECT_GT(none, 0) << describe(g);
        if (g.spread < 1.0f)
            EXPECT_GT(full, 0) << describe(g);
        else
            EXPECT_EQ(full, 0) << describe(g);
    }
}

// GoogleTest allows only letters, digits and underscores in a parameter name, and each must be
// unique: "GLSL ES 100" becomes GLSLES100. Names that differ only in punctuation would collide.
std::string targetName(const testing::TestParamInfo<Target> &target)
{
    std::string name = target.param.variant;
    // isalnum is undefined for negative values, which a plain char can hold; hence the cast.
    std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
    return name;
}

// Runs each of the five tests once per target, under names such as
// Variants/GlowRender.BorderIsTransparent/GLSL120.
INSTANTIATE_TEST_SUITE_P(Variants, GlowRender, testing::ValuesIn(kTargets), targetName);

} // namespace
