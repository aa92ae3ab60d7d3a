/*
 * Fills texture levels, whole or in part, through the GL texture-clear entry points, which take
 * the texture's name and so leave the bindings alone. The two clear functions do not test for
 * those entry points themselves.
 */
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

void ClearTextureRegion(unsigned texture, unsigned level, bool depth, const Color& color, const int region[4])
{
    const GLfloat far = 1.0f;
    const GLfloat rgba[4] = {color.GetRed(), color.GetGreen(), color.GetBlue(), color.GetAlpha()};
    // The 0 and the 1 are the z offset and depth of a flat texture: region {8, 16, 32, 64} fills x
    // 8 to 39 and y 16 to 79.
    glClearTexSubImage(texture, static_cast<GLint>(level), region[0], region[1], 0, region[2], region[3], 1,
                       depth ? GL_DEPTH_COMPONENT : GL_RGBA, GL_FLOAT, depth ? &far : rgba);
}

} // namespace Graphics
} // namespace Moravel
