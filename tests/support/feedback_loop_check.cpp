/*
 * Wraps GLEW's pointers for the two instanced draws; each wrapper counts the draw, compares the
 * texture on unit 0 with the attachments of the draw framebuffer, and then forwards the call. The
 * check reads GL state just before the draw, and the one binding it changes, the active texture
 * unit, is put back. Saved pointers, count and findings are file-level, so one checker may live at
 * a time, made once GLEW has loaded its entry points.
 */
#include "support/feedback_loop_check.h"

#include <GL/glew.h>

namespace VantorraTest
{
namespace
{

PFNGLDRAWELEMENTSINSTANCEDPROC sCheckedDraw = nullptr;
PFNGLDRAWARRAYSINSTANCEDPROC sCheckedArrayDraw = nullptr;
std::vector<std::string>* sLoops = nullptr;
int sDrawCount = 0;

// Adds a line when this attachment is the sampled texture at a level inside the sampled range. A
// draw with several such attachments adds several lines.
void CheckAttachment(GLenum attachment, GLuint sampled, GLint baseLevel, GLint maximumLevel)
{
    GLint type = GL_NONE;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                          &type);
    // Renderbuffers and empty attachment points cannot be sampled, and their names are not texture
    // names, so a comparison could match by accident.
    if (GL_TEXTURE != type)
    {
        return;
    }
    GLint name = 0;
    GLint level = 0;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                          &name);
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment,
                                          GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL, &level);
    // The same texture alone is no loop: drawing level 2 while levels 0 to 1 are sampled passes,
    // while drawing level 1 is reported.
    if (static_cast<GLuint>(name) == sampled && level >= baseLevel && level <= maximumLevel)
    {
        sLoops->push_back("draw " + std::to_string(sDrawCount) + ": texture " + std::to_string(name) + " drawn at level " + std::to_string(level) +
                          " while levels " + std::to_string(baseLevel) + " to " + std::to_string(maximumLevel) +
                          " are sampled");
    }
}

void CheckForLoop()
{
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    GLint active = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    // The 2D binding and the level queries below act on the active unit, so unit 0 has to be
    // selected first.
    glActiveTexture(GL_TEXTURE0);
    GLint sampled = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &sampled);
    GLint baseLevel = 0;
    // 1000 is GL's initial maximum level for a texture.
    GLint maximumLevel = 1000;
    if (0 != sampled)
    {
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, &baseLevel);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maximumLevel);
    }
    // Put back before any return, since the engine's next texture call relies on the unit it
    // selected.
    glActiveTexture(static_cast<GLenum>(active));
    // Framebuffer 0 is the window's own and has no texture attachments.
    if (0 == framebuffer || 0 == sampled)
    {
        return;
    }
    for (GLint index = 0; index < 4; ++index)
    {
        GLint drawBuffer = GL_NONE;
        glGetIntegerv(GL_DRAW_BUFFER0 + index, &drawBuffer);
        if (GL_NONE != drawBuffer)
        {
            // For a framebuffer object the draw buffer's value is itself a colour attachment name,
            // so it can be passed on as the attachment even when buffers are mapped out of order.
            CheckAttachment(static_cast<GLenum>(drawBuffer), static_cast<GLuint>(sampled), baseLevel, maximumLevel);
        }
    }
    // With the depth test off, GL neither reads nor writes depth, so an attached depth texture may
    // be sampled.
    if (glIsEnabled(GL_DEPTH_TEST))
    {
        CheckAttachment(GL_DEPTH_ATTACHMENT, static_cast<GLuint>(sampled), baseLevel, maximumLevel);
    }
}

void GLAPIENTRY CheckedDrawElementsInstanced(GLenum mode, GLsizei count, GLenum type, const void* indices,
                                             GLsizei instances)
{
    // Raised before the check, so the first draw is called draw 1 in the messages.
    ++sDrawCount;
    CheckForLoop();
    sCheckedDraw(mode, count, type, indices, instances);
}

void GLAPIENTRY CheckedDrawArraysInstanced(GLenum mode, GLint first, GLsizei count, GLsizei instances)
{
    ++sDrawCount;
    CheckForLoop();
    sCheckedArrayDraw(mode, first, count, instances);
}

} // namespace

FeedbackLoopCheck::FeedbackLoopCheck()
{
    sLoops = new std::vector<std::string>();
    sDrawCount = 0;
    sCheckedDraw = __glewDrawElementsInstanced;
    __glewDrawElementsInstanced = CheckedDrawElementsInstanced;
    sCheckedArrayDraw = __glewDrawArraysInstanced;
    __glewDrawArraysInstanced = CheckedDrawArraysInstanced;
}

FeedbackLoopCheck::~FeedbackLoopCheck()
{
    // The pointers go back before the list is deleted, as a wrapper reached afterwards would write
    // to freed memory.
    __glewDrawElementsInstanced = sCheckedDraw;
    __glewDrawArraysInstanced = sCheckedArrayDraw;
    delete sLoops;
    sLoops = nullptr;
}

const std::vector<std::string>& FeedbackLoopCheck::Loops() const { return *sLoops; }

int FeedbackLoopCheck::DrawCount() const { return sDrawCount; }

} // namespace VantorraTest
