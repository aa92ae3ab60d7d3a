/*
 * Draws one frame of Dear ImGui output with OpenGL, on top of what has already been drawn.
 * RenderDrawData works out the frame buffer size and picks one of two paths: shaders with buffer
 * objects, or the fixed-function pipeline on legacy OpenGL. Both record the GL state they change,
 * walk the draw lists command by command with a clip rectangle for each, and put the state back at
 * the end. The shader path keeps its GL objects in sProgram, which is filled on first use and
 * emptied by DestroyGraphicsObjects.
 */
#include "moravel/game/diagnostics/implementation/mvi_imgui_renderer.h"

#include "moravel/core/mv_error_report.h"
#include "moravel/graphics/mv_gl_programs.h"
#include "moravel/graphics/mv_gl_viewport.h"
#include "moravel/graphics/implementation/mvi_renderer.h"

#include <GL/glew.h>
#include <cstddef>
#include <vector>

namespace mvImplementation
{
namespace ImGuiRenderer
{
namespace
{

using Moravel::Core::Error::ReportError;
using Moravel::Graphics::TextureHandle;
using Moravel::Graphics::theTextureManager;
namespace GLPrograms = Moravel::Graphics::GLPrograms;

const char* const kSourcePath = "source/moravel/game/diagnostics/mv_game_diagnostics";

// Positions arrive in display pixels and the projection takes them to clip space. The three input
// names must match those given to glBindAttribLocation in EnsureProgram, because GLSL 1.50 has no
// location qualifier for them by itself.
const char* const kVertexShader = R"(
#version 150
in vec2 vertexPosition;
in vec4 vertexColor;
in vec2 vertexTextureUV;
uniform mat4 uProjection;
out vec4 fragmentColor;
out vec2 fragmentUV;
void main()
{
    fragmentColor = vertexColor;
    fragmentUV = vertexTextureUV;
    gl_Position = uProjection * vec4(vertexPosition, 0.0, 1.0);
}
)";

// Textures hold premultiplied colour and blending is ONE, ONE_MINUS_SRC_ALPHA, so the vertex
// colour is premultiplied before it tints the texel.
const char* const kFragmentShader = R"(
#version 150
uniform sampler2D diffuseTexture;
in vec4 fragmentColor;
in vec2 fragmentUV;
out vec4 finalFragColor;
void main()
{
    finalFragColor = vec4(fragmentColor.rgb * fragmentColor.a, fragmentColor.a) * texture(diffuseTexture, fragmentUV);
}
)";

// ImDrawIdx can be configured as a 16-bit or 32-bit type, and the type passed to glDrawElements
// has to agree with it.
const GLenum kIndexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;

// Everything the shader path draws with; made once per graphics context and kept until the
// context goes, so a frame creates no GL object.
struct Program
{
    // 0 means that no program exists; EnsureProgram, DestroyGraphicsObjects and HasShaderProgram
    // all test this field.
    GLuint program = 0;
    GLuint vertexShader = 0;
    GLuint fragmentShader = 0;
    // -1 is also what GL returns for an unknown uniform, and setting a uniform at -1 is silently
    // ignored.
    GLint projectionLocation = -1;
    GLint textureLocation = -1;
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
};

// The names in here mean something only in the graphics context that made them.
Program sProgram;

// The state the shader path changes, as it was before.
struct SavedState
{
    GLint activeTexture = 0;
    GLint program = 0;
    GLint texture = 0;
    // The texture manager keeps its own record of what is bound, so it is saved beside the binding
    // GL reports.
    TextureHandle managerTexture;
    GLint sampler = 0;
    GLint arrayBuffer = 0;
    GLint vertexArray = 0;
    // The polygon mode query writes two values, front and back, so it needs room for both.
    GLint polygonMode[2] = {0, 0};
    GLint viewport[4] = {0, 0, 0, 0};
    GLint scissorBox[4] = {0, 0, 0, 0};
    GLint blendSourceRGB = 0;
    GLint blendDestinationRGB = 0;
    GLint blendSourceAlpha = 0;
    GLint blendDestinationAlpha = 0;
    GLint blendEquationRGB = 0;
    GLint blendEquationAlpha = 0;
    GLboolean blend = GL_FALSE;
    GLboolean cullFace = GL_FALSE;
    GLboolean depthTest = GL_FALSE;
    GLboolean scissorTest = GL_FALSE;
};

// Size of the target in frame buffer pixels, with the offset and scale that take clip rectangles
// from display coordinates to those pixels.
struct Frame
{
    int width = 0;
    int height = 0;
    ImVec2 clipOffset;
    ImVec2 clipScale;
};

// Sampler objects came with OpenGL 3.3 or the extension. Elsewhere the sampler query is an error
// and glBindSampler has no entry point, so every use is guarded by this check.
bool HasSamplerObjects()
{
    return GLEW_VERSION_3_3 || GLEW_ARB_sampler_objects;
}

// Returns the shader name even after a failed compile. The failure is caught again at the link
// check in EnsureProgram, which then deletes both stages.
GLuint CompileStage(GLenum stage, const char* source)
{
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    if (!Renderer::CheckShaderCompile(shader))
    {
        ReportError(kSourcePath, __LINE__, "mvInternalError: The ImGui shader did not compile, see the log.");
    }
    return shader;
}

// Also used when linking failed and the vertex array and buffers were never made: GL ignores the
// name 0 in these delete calls.
void DeleteProgram()
{
    glDeleteVertexArrays(1, &sProgram.vertexArray);
    glDeleteBuffers(1, &sProgram.vertexBuffer);
    glDeleteBuffers(1, &sProgram.indexBuffer);
    // GL may hand the same number out again, so the program record has to drop it along with the
    // program.
    GLPrograms::ForgetProgram(sProgram.program);
    glDeleteProgram(sProgram.program);
    glDeleteShader(sProgram.vertexShader);
    glDeleteShader(sProgram.fragmentShader);
    // Back to all zeros, so the next EnsureProgram builds everything anew.
    sProgram = Program();
}

// Sets up attributes 0, 1 and 2, the locations bound in EnsureProgram. The pointers are byte
// offsets into the buffer bound to GL_ARRAY_BUFFER, so the vertex buffer must be bound before the
// call.
void DescribeVertices()
{
    const GLsizei stride = sizeof(ImDrawVert);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
    // Normalized, so the colour bytes 0 to 255 reach the shader as 0.0 to 1.0.
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
    for (GLuint attribute = 0; attribute < 3; ++attribute)
    {
        glEnableVertexAttribArray(attribute);
    }
}

// The vertex array keeps the index buffer and the attribute layout, so a frame only binds it.
// The caller saves and restores the bindings.
void CreateVertexArray()
{
    glGenVertexArrays(1, &sProgram.vertexArray);
    glGenBuffers(1, &sProgram.vertexBuffer);
    glGenBuffers(1, &sProgram.indexBuffer);
    // The vertex array comes first: the index buffer binding and the attribute layout are recorded
    // in whichever vertex array is bound at that moment.
    glBindVertexArray(sProgram.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, sProgram.vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, sProgram.indexBuffer);
    DescribeVertices();
}

// A program made in an earlier context is gone with it; the name check notices that.
bool EnsureProgram()
{
    // Asking GL as well as testing for 0 is what detects a context change, since the stored number
    // outlives the context it came from.
    if (0 != sProgram.program && GL_TRUE == glIsProgram(sProgram.program))
    {
        return true;
    }
    // The old names are dropped without deleting them; in a new context the same numbers could
    // belong to other objects.
    sProgram = Program();
    sProgram.vertexShader = CompileStage(GL_VERTEX_SHADER, kVertexShader);
    sProgram.fragmentShader = CompileStage(GL_FRAGMENT_SHADER, kFragmentShader);
    sProgram.program = glCreateProgram();
    // The new program may have received a number that was used before, and anything recorded under
    // that number would be stale.
    GLPrograms::ForgetProgram(sProgram.program);
    glAttachShader(sProgram.program, sProgram.vertexShader);
    glAttachShader(sProgram.program, sProgram.fragmentShader);
    // Attribute locations take effect at link time, so they must be bound before glLinkProgram.
    glBindAttribLocation(sProgram.program, 0, "vertexPosition");
    glBindAttribLocation(sProgram.program, 1, "vertexColor");
    glBindAttribLocation(sProgram.program, 2, "vertexTextureUV");
    glLinkProgram(sProgram.program);
    if (!Renderer::CheckProgramLink(sProgram.program))
    {
        ReportError(kSourcePath, __LINE__, "mvInternalError: The ImGui program did not link, see the log.");
        // Leaves sProgram.program at 0, so a later frame tries again instead of drawing with a
        // broken program.
        DeleteProgram();
        return false;
    }
    sProgram.projectionLocation = glGetUniformLocation(sProgram.program, "uProjection");
    sProgram.textureLocation = glGetUniformLocation(sProgram.program, "diffuseTexture");
    CreateVertexArray();
    return true;
}

// Reads everything RestoreState needs. It leaves texture unit 0 active, which the rest of the
// shader path relies on.
void SaveState(SavedState& saved)
{
    // Must be read before the switch to unit 0, or the caller's unit would be lost. The texture
    // and sampler queries below answer for the active unit, hence the switch comes before them.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &saved.activeTexture);
    glActiveTexture(GL_TEXTURE0);
    // Taken from the program record, which UseProgram and RestoreState also go through, so that
    // the record and GL stay in agreement.
    saved.program = static_cast<GLint>(GLPrograms::GetCurrentProgram());
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &saved.texture);
    saved.managerTexture = theTextureManager.GetBoundTexture(0);
    if (HasSamplerObjects())
    {
        glGetIntegerv(GL_SAMPLER_BINDING, &saved.sampler);
    }
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &saved.arrayBuffer);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &saved.vertexArray);
    glGetIntegerv(GL_POLYGON_MODE, saved.polygonMode);
    Moravel::Graphics::GLViewport::Get(saved.viewport);
    glGetIntegerv(GL_SCISSOR_BOX, saved.scissorBox);
    glGetIntegerv(GL_BLEND_SRC_RGB, &saved.blendSourceRGB);
    glGetIntegerv(GL_BLEND_DST_RGB, &saved.blendDestinationRGB);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &saved.blendSourceAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &saved.blendDestinationAlpha);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &saved.blendEquationRGB);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &saved.blendEquationAlpha);
    saved.blend = glIsEnabled(GL_BLEND);
    saved.cullFace = glIsEnabled(GL_CULL_FACE);
    saved.depthTest = glIsEnabled(GL_DEPTH_TEST);
    saved.scissorTest = glIsEnabled(GL_SCISSOR_TEST);
}

void SetEnabled(GLenum capability, GLboolean enabled)
{
    if (GL_TRUE == enabled)
    {
        glEnable(capability);
    }
    else
    {
        glDisable(capability);
    }
}

// Puts the texture manager's record of unit 0 back as well as the GL binding, so the manager
// does not skip the next bind of the font texture.
void RestoreTexture(const SavedState& saved)
{
    // The manager goes first and the direct bind last, so GL ends with the texture it really had
    // even where the manager's record named a different one. Unit 0 must still be active here.
    theTextureManager.BindTexture(saved.managerTexture);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(saved.texture));
}

// Undoes the shader path's changes. The texture is restored while unit 0 is active, and only then
// does the caller's unit become active again.
void RestoreState(const SavedState& saved)
{
    GLPrograms::UseProgram(static_cast<GLuint>(saved.program));
    RestoreTexture(saved);
    if (HasSamplerObjects())
    {
        glBindSampler(0, static_cast<GLuint>(saved.sampler));
    }
    glActiveTexture(static_cast<GLenum>(saved.activeTexture));
    // This brings the caller's index buffer back too, because that binding is part of the vertex
    // array; that is why SaveState does not record it. The GL_ARRAY_BUFFER binding is not part of
    // it and is restored separately.
    glBindVertexArray(static_cast<GLuint>(saved.vertexArray));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(saved.arrayBuffer));
    glBlendEquationSeparate(static_cast<GLenum>(saved.blendEquationRGB),
                            static_cast<GLenum>(saved.blendEquationAlpha));
    glBlendFuncSeparate(
        static_cast<GLenum>(saved.blendSourceRGB), static_cast<GLenum>(saved.blendDestinationRGB),
        static_cast<GLenum>(saved.blendSourceAlpha), static_cast<GLenum>(saved.blendDestinationAlpha));
    SetEnabled(GL_BLEND, saved.blend);
    SetEnabled(GL_CULL_FACE, saved.cullFace);
    SetEnabled(GL_DEPTH_TEST, saved.depthTest);
    SetEnabled(GL_SCISSOR_TEST, saved.scissorTest);
    glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(saved.polygonMode[0]));
    Moravel::Graphics::GLViewport::Set(saved.viewport[0], saved.viewport[1], saved.viewport[2], saved.viewport[3]);
    glScissor(saved.scissorBox[0], saved.scissorBox[1], saved.scissorBox[2], saved.scissorBox[3]);
}

// State both paths need. The scissor test is switched on here, while the rectangle itself is set
// for each command by ApplyClipRectangle.
void SetCommonState(const Frame& frame)
{
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // The source factor is ONE because colours are already multiplied by their alpha; using the
    // source alpha here would apply it twice and darken translucent edges.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    Moravel::Graphics::GLViewport::Set(0, 0, frame.width, frame.height);
}

// Applied at the start of a frame and again when a draw list asks for a state reset, so it has to
// set everything a callback is expected to get back from it.
void SetShaderState(const Frame& frame, const ImDrawData& drawData)
{
    SetCommonState(frame);
    if (HasSamplerObjects())
    {
        // A bound sampler object would override the filter and wrap settings of the font texture.
        glBindSampler(0, 0);
    }
    // For a display at (0, 0) of 800 x 600, x 0 becomes 0 - 1 = -1 and x 800 becomes 2 - 1 = 1,
    // while y 0 becomes 1 and y 600 becomes -2 + 1 = -1, so y runs downwards on the screen.
    const float left = drawData.DisplayPos.x;
    const float right = left + drawData.DisplaySize.x;
    const float top = drawData.DisplayPos.y;
    const float bottom = top + drawData.DisplaySize.y;
    // Column-major orthographic projection from display pixels (origin top-left).
    const float projection[16] = {
        2.0f / (right - left),
        0.0f,
        0.0f,
        0.0f,
        0.0f,
        2.0f / (top - bottom),
        0.0f,
        0.0f,
        0.0f,
        0.0f,
        -1.0f,
        0.0f,
        (right + left) / (left - right),
        (top + bottom) / (bottom - top),
        0.0f,
        1.0f,
    };
    // glUniform calls act on the program in use, so this must come before the two uniforms.
    GLPrograms::UseProgram(sProgram.program);
    glUniformMatrix4fv(sProgram.projectionLocation, 1, GL_FALSE, projection);
    glUniform1i(sProgram.textureLocation, 0);
}

// False when the command's clip rectangle covers nothing on the frame buffer.
bool ApplyClipRectangle(const Frame& frame, const ImDrawCmd& command)
{
    // ClipRect holds left, top, right and bottom in display coordinates. With an offset of 0, a
    // scale of 2 and a frame height of 1200, the rectangle (10, 20, 110, 70) becomes (20, 40, 220,
    // 140).
    const float x1 = (command.ClipRect.x - frame.clipOffset.x) * frame.clipScale.x;
    const float y1 = (command.ClipRect.y - frame.clipOffset.y) * frame.clipScale.y;
    const float x2 = (command.ClipRect.z - frame.clipOffset.x) * frame.clipScale.x;
    const float y2 = (command.ClipRect.w - frame.clipOffset.y) * frame.clipScale.y;
    if (x2 <= x1 || y2 <= y1)
    {
        return false;
    }
    // GL measures the scissor box from the bottom-left corner, so y is flipped: in the example
    // above the box starts at 1200 - 140 = 1060 and is 200 wide and 100 high.
    glScissor(static_cast<int>(x1), static_cast<int>(frame.height - y2), static_cast<int>(x2 - x1),
              static_cast<int>(y2 - y1));
    return true;
}

// Every command is drawn with the font texture. A command that carries a texture id of its own is
// reported and still gets the font.
void BindCommandTexture(const ImDrawCmd& command, const TextureHandle& fontTexture)
{
    if (nullptr != command.GetTexID())
    {
        ReportError(kSourcePath, __LINE__, "If more than one texture id is needed, see comment.");
    }
    theTextureManager.BindTexture(fontTexture);
}

// Runs a user callback; the reset request re-applies our state instead of being called.
template <typename ResetState>
void RunCallback(const ImDrawList& list, const ImDrawCmd& command, ResetState resetState)
{
    // This value is a marker and not a function that can be called, so it must be tested for
    // before the call below.
    if (ImDrawCallback_ResetRenderState == command.UserCallback)
    {
        resetState();
        return;
    }
    command.UserCallback(&list, &command);
    // A callback is code of its own: it may bind any program.
    GLPrograms::ForgetCurrentProgram();
}

// Uploads each draw list into the same pair of buffers and draws its commands in order, since
// later commands paint over earlier ones.
void RenderWithShaders(ImDrawData& drawData, const Frame& frame, const TextureHandle& fontTexture)
{
    SavedState saved;
    // Comes before EnsureProgram, because building the program binds a vertex array and buffers
    // that must be undone even when the build fails.
    SaveState(saved);
    if (!EnsureProgram())
    {
        RestoreState(saved);
        return;
    }
    SetShaderState(frame, drawData);
    glBindVertexArray(sProgram.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, sProgram.vertexBuffer);

    for (int listIndex = 0; listIndex < drawData.CmdListsCount; ++listIndex)
    {
        const ImDrawList& list = *drawData.CmdLists[listIndex];
        // glBufferData replaces the whole content, so the lists may differ in size and nothing of
        // the previous list remains.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.VtxBuffer.Size) * sizeof(ImDrawVert),
                     list.VtxBuffer.Data, GL_STREAM_DRAW);
        // Reaches our index buffer through the vertex array bound above.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(list.IdxBuffer.Size) * sizeof(ImDrawIdx), list.IdxBuffer.Data,
                     GL_STREAM_DRAW);
        for (const ImDrawCmd& command : list.CmdBuffer)
        {
            if (nullptr != command.UserCallback)
            {
                RunCallback(list, command, [&]() { SetShaderState(frame, drawData); });
                continue;
            }
            BindCommandTexture(command, fontTexture);
            if (ApplyClipRectangle(frame, command))
            {
                // With an index buffer bound, the last argument is a byte offset: IdxOffset 300
                // with 16-bit indices gives 600.
                glDrawElements(
                    GL_TRIANGLES, static_cast<GLsizei>(command.ElemCount), kIndexType,
                    reinterpret_cast<void*>(static_cast<size_t>(command.IdxOffset) * sizeof(ImDrawIdx)));
            }
        }
    }
    RestoreState(saved);
}

// Fixed-function counterpart of SetShaderState. It overwrites both matrices, so the caller pushes
// them beforehand.
void SetLegacyState(const Frame& frame, const ImDrawData& drawData)
{
    SetCommonState(frame);
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_TEXTURE_2D);
    // Multiplies the texel by the vertex colour, as the fragment shader does.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The larger y is passed as the bottom edge, which puts the origin at the top left.
    glOrtho(drawData.DisplayPos.x, drawData.DisplayPos.x + drawData.DisplaySize.x,
            drawData.DisplayPos.y + drawData.DisplaySize.y, drawData.DisplayPos.y, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// The fixed-function pipeline cannot premultiply, so the vertex colours are premultiplied here.
const ImDrawVert* PremultipliedVertices(const ImDrawList& list)
{
    // Kept between calls to reuse its memory. The returned pointer is valid only until the next
    // call, so a list must be drawn before the next one is converted.
    static std::vector<ImDrawVert> vertices;
    vertices.assign(list.VtxBuffer.Data, list.VtxBuffer.Data + list.VtxBuffer.Size);
    for (ImDrawVert& vertex : vertices)
    {
        const ImU32 alpha = (vertex.col >> IM_COL32_A_SHIFT) & 0xFF;
        ImU32 colour = alpha << IM_COL32_A_SHIFT;
        for (unsigned shift : {IM_COL32_R_SHIFT, IM_COL32_G_SHIFT, IM_COL32_B_SHIFT})
        {
            // Integer arithmetic that rounds down: a channel of 200 with alpha 128 becomes 25600 /
            // 255 = 100. Full alpha leaves the channel unchanged.
            colour |= ((((vertex.col >> shift) & 0xFF) * alpha) / 255) << shift;
        }
        vertex.col = colour;
    }
    return vertices.data();
}

// Draws from client memory on legacy OpenGL. The program, buffer and texture bindings are saved by
// hand, and most of the rest goes onto GL's attribute and matrix stacks.
void RenderFixedFunction(ImDrawData& drawData, const Frame& frame, const TextureHandle& fontTexture)
{
    GLint program = 0;
    GLint arrayBuffer = 0;
    GLint elementBuffer = 0;
    program = static_cast<GLint>(GLPrograms::GetCurrentProgram());
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
    GLint activeTexture = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    glActiveTexture(GL_TEXTURE0);
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    const TextureHandle managerTexture = theTextureManager.GetBoundTexture(0);

    // Pushed after the switch to unit 0, so the matching pop leaves unit 0 active for the texture
    // restore at the end.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TRANSFORM_BIT | GL_VIEWPORT_BIT | GL_SCISSOR_BIT |
                 GL_POLYGON_BIT | GL_TEXTURE_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // Program 0 hands drawing to the fixed-function pipeline.
    GLPrograms::UseProgram(0);
    // With no buffer bound, GL reads the vertex and index pointers below as memory addresses; with
    // one bound it would take them for offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    SetLegacyState(frame, drawData);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);

    for (int listIndex = 0; listIndex < drawData.CmdListsCount; ++listIndex)
    {
        const ImDrawList& list = *drawData.CmdLists[listIndex];
        // The pointers must be set again for every list, since the conversion overwrites the
        // shared vector and may move it.
        const char* vertices = reinterpret_cast<const char*>(PremultipliedVertices(list));
        const GLsizei stride = sizeof(ImDrawVert);
        glVertexPointer(2, GL_FLOAT, stride, vertices + offsetof(ImDrawVert, pos));
        glTexCoordPointer(2, GL_FLOAT, stride, vertices + offsetof(ImDrawVert, uv));
        glColorPointer(4, GL_UNSIGNED_BYTE, stride, vertices + offsetof(ImDrawVert, col));
        for (const ImDrawCmd& command : list.CmdBuffer)
        {
            if (nullptr != command.UserCallback)
            {
                RunCallback(list, command, [&]() { SetLegacyState(frame, drawData); });
                continue;
            }
            BindCommandTexture(command, fontTexture);
            if (ApplyClipRectangle(frame, command))
            {
                // Typed pointer arithmetic, so IdxOffset counts indices here and needs no sizeof.
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(command.ElemCount), kIndexType,
                               list.IdxBuffer.Data + command.IdxOffset);
            }
        }
    }
    // The matrices are popped before glPopAttrib, which brings back the caller's matrix mode.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
    GLPrograms::UseProgram(static_cast<GLuint>(program));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLuint>(elementBuffer));
    // Same order as in RestoreTexture: the manager's record first, then the real GL binding, and
    // the active unit last.
    theTextureManager.BindTexture(managerTexture);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glActiveTexture(static_cast<GLenum>(activeTexture));
}

} // namespace

// Entry point for a frame; the context that owns sProgram's objects has to be current.
void RenderDrawData(ImDrawData& drawData, const TextureHandle& fontTexture)
{
    // The 2D draws before it reach the screen first.
    Renderer::FlushQuadBatch();
    Frame frame;
    // Display size times scale, cut to whole pixels: 800 x 600 at a scale of 2 gives 1600 x 1200.
    // A zero size in either direction ends the call below.
    frame.width = static_cast<int>(drawData.DisplaySize.x * drawData.FramebufferScale.x);
    frame.height = static_cast<int>(drawData.DisplaySize.y * drawData.FramebufferScale.y);
    // No window shows: nothing to draw, and no state to save and restore.
    if (frame.width <= 0 || frame.height <= 0 || 0 == drawData.CmdListsCount)
    {
        return;
    }
    frame.clipOffset = drawData.DisplayPos;
    frame.clipScale = drawData.FramebufferScale;
    if (Renderer::IsLegacyOpenGL())
    {
        RenderFixedFunction(drawData, frame, fontTexture);
        return;
    }
    RenderWithShaders(drawData, frame, fontTexture);
}

// Needs the graphics context to be current. A second call does nothing, because the first one
// leaves the program at 0.
void DestroyGraphicsObjects()
{
    if (0 != sProgram.program)
    {
        DeleteProgram();
    }
}

// Looks only at the stored name and does not ask GL, so it is false until a first shader frame has
// built the program.
bool HasShaderProgram()
{
    return 0 != sProgram.program;
}

} // namespace ImGuiRenderer
} // namespace mvImplementation
