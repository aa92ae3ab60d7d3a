#include "moravel/graphics/mv_texture_clear.h"

#include "moravel/graphics/mv_color.h"
#include "moravel/graphics/mv_renderer_kind.h"

#include <GL/glew.h>

namespace Moravel
{
namespace Graphics
{

bool ClearsTexturesByThemselves()
{
    return RendererKind::Software == GetRendererKind() && (GLEW_VERSION_4_4 || GLEW_ARB_clear_texture);
}

void ClearTextureLevel(unsigned texture, unsigned level, bool depth, const Color& color)
{
    if (depth)
    {
        const GLfloat far = 1.0f;
        glClearTexImage(texture, static_cast<GLint>(level), GL_DEPTH_COMPONENT, GL_FLOAT, &far);
        return;
    }
    const GLfloat rgba[4] = {color.GetRed(), color.GetGreen(), color.GetBlue(), color.GetAlpha()};
    glClearTexImage(texture, static_cast<GLint>(level), GL_RGBA, GL_FLOAT, rgba);
}

} // namespace Graphics
} // namespace Moravel
