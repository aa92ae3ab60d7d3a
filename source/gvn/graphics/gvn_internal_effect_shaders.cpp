// The texts of the internal programs that work on whole images (bloom, ambient occlusion, the final copies)
// and of the two that draw many small objects from per-instance blocks (billboards and particles).

#include "gvn/graphics/gvn_internal_shaders.h"

namespace gvnImplementation
{
namespace
{

// Every image program draws the unit quad at the far plane and passes its texture coordinates on.
const char* const kScreenVertex = R"glsl(
in vec3 vsPosition;
in vec2 vsTextureUV;

out vec2 screenUV;

void main()
{
    gl_Position = vec4(vsPosition.xy, 1.0, 1.0);
    screenUV = vsTextureUV;
}
)glsl";

// Bloom and the final copies also pass the view ray, which their fragment stages leave unused.
const char* const kScreenRayVertex = R"glsl(
uniform mat4 uObjectToProjection;

in vec3 vsPosition;
in vec2 vsTextureUV;

out vec2 screenUV;
out vec4 viewRay;

void main()
{
    gl_Position = vec4(vsPosition.xy, 1.0, 1.0);
    screenUV = vsTextureUV;
    viewRay = vec4(vsPosition.xy, 1.0, 1.0) * inverse(uObjectToProjection);
}
)glsl";

const char* const kScreenInputs = R"glsl(
uniform sampler2D sAlbedoTexture;

in vec2 screenUV;

out vec4 finalFragColor;
)glsl";

// Passes only the light above brightness 1, keeping its hue.
const char* const kBrightPart = R"glsl(
vec3 BrightPart(vec3 color)
{
    float brightness = dot(color, vec3(0.2126, 0.7152, 0.0722));
    return color / max(brightness, 0.001) * max(0.0, brightness - 1.0);
}
)glsl";

// Bloom's chain starts at half the scene's size: each texel the mean of the bright parts of the 2 x 2 scene
// texels under it (of the four nearest its centre where the scene is not twice the chain's size), fetched
// whole and clamped to the scene's edges.
const char* const kBloomFilterMain = R"glsl(
void main()
{
    ivec2 last = textureSize(sAlbedoTexture, 0) - 1;
    ivec2 first = ivec2(floor(screenUV * vec2(last + 1) - 0.5));
    vec3 sum = vec3(0.0);
    for (int corner = 0; corner < 4; ++corner)
    {
        ivec2 texel = clamp(first + ivec2(corner & 1, corner >> 1), ivec2(0), last);
        sum += BrightPart(texelFetch(sAlbedoTexture, texel, 0).rgb);
    }
    finalFragColor = vec4(sum * 0.25, 1.0);
}
)glsl";

// A 13-texel binomial kernel (the middle of the binomial row 18) folded into seven bilinear taps, along
// uBlurDirection at level uMipLevel. The pass draws into the same level of a target of the same size, so
// every tap lies a fixed fraction between two texels of the pixel's row or column: each tap's weight is split
// between those two as bilinear filtering splits it, and the 13 texels are fetched whole, clamped to the edge
// as the sampler clamps. A software rasteriser fetches a whole texel for a fraction of the cost of a filtered
// read of four.
const char* const kBloomDownMain = R"glsl(
uniform int uMipLevel;
uniform vec2 uBlurDirection;

const float kOffsets[7] = float[7](-5.21052631578947, -3.31578947368421, -1.42105263157895, 0.0,
                                   1.42105263157895, 3.31578947368421, 5.21052631578947);
const float kWeights[7] = float[7](0.0148051948051948, 0.103636363636364, 0.288701298701299,
                                   0.185714285714286, 0.288701298701299, 0.103636363636364,
                                   0.0148051948051948);

vec3 Texel(ivec2 texel, ivec2 last)
{
    return texelFetch(sAlbedoTexture, clamp(texel, ivec2(0), last), uMipLevel).rgb;
}

void main()
{
    ivec2 last = textureSize(sAlbedoTexture, uMipLevel) - 1;
    ivec2 centre = ivec2(gl_FragCoord.xy);
    ivec2 step = ivec2(uBlurDirection);
    vec3 sum = Texel(centre, last) * kWeights[3];
    // The taps at -offset and +offset mirror each other: the same two weights on each side.
    for (int tap = 4; tap < 7; ++tap)
    {
        int near = int(kOffsets[tap]);
        float fraction = kOffsets[tap] - float(near);
        float nearWeight = kWeights[tap] * (1.0 - fraction);
        float farWeight = kWeights[tap] * fraction;
        sum += (Texel(centre + step * near, last) + Texel(centre - step * near, last)) * nearWeight;
        sum += (Texel(centre + step * (near + 1), last) + Texel(centre - step * (near + 1), last)) * farWeight;
    }
    finalFragColor = vec4(sum, 1.0);
}
)glsl";

// With BLOOM_DOUBLING the alpha is 2, which the last addition of the chain (level 1 onto level 0) takes as
// the blend's destination factor: level 0 at half the scene's size stands for the two largest levels of a
// chain at the scene's size, each holding as much light.
const char* const kBloomUpMain = R"glsl(
uniform int uMipLevel;

#ifdef BLOOM_DOUBLING
const float kDestinationFactor = 2.0;
#else
const float kDestinationFactor = 1.0;
#endif

void main()
{
    finalFragColor = vec4(textureLod(sAlbedoTexture, screenUV, float(uMipLevel)).rgb, kDestinationFactor);
}
)glsl";

// The factor is BloomEffects::kBloomFactor.
const char* const kBloomCombineMain = R"glsl(
const float kBloomFactor = 0.05;

void main()
{
    finalFragColor = vec4(texture(sAlbedoTexture, screenUV).rgb * kBloomFactor, 1.0);
}
)glsl";

// Onto the window the copy is written premultiplied by its alpha (see the tone mapping below).
const char* const kSimpleCopyMain = R"glsl(
uniform bool uPremultiplyAlpha;

void main()
{
    finalFragColor = texture(sAlbedoTexture, screenUV);
    if (uPremultiplyAlpha)
    {
        finalFragColor.rgb *= clamp(finalFragColor.a, 0.0, 1.0);
    }
}
)glsl";

// Tone mapping of the high-dynamic-range scene; exposure was applied when the scene was lit.
const char* const kPostEffectsFragment = R"glsl(
#include "gvn_shader_api.frag"

in vec2 screenUV;

out vec4 finalFragColor;

// The bloom's level 0 on unit 1 and its share of the picture. Level 0, half the image's size, holds the
// whole bloom (BloomEffects::RenderChain) and is read filtered at the pixel, clamped to the edges as its
// sampler clamps. A share of 0 (no bloom) adds nothing. The scene is as large as the image drawn here and is
// read texel for texel.
uniform float uBloomFactor;
// Set where the image goes straight onto the window, unblended: the colour premultiplied by its alpha (as a
// window takes it) is what blending it over the cleared window would leave there.
uniform bool uPremultiplyAlpha;

void main()
{
    vec4 color = texelFetch(sAlbedoTexture, ivec2(gl_FragCoord.xy), 0);
    if (uBloomFactor > 0.0)
    {
        color.rgb += textureLod(sMetalnessTexture, screenUV, 0.0).rgb * uBloomFactor;
    }
    color = clamp(color, 0.0, 1000.0);
    // The curve is 1 at 1000 times the white (ToneMapAces clamps it there), so the image is not scaled after.
    vec3 mapped = ToneMapAces(color.rgb / uCameraWhiteAndExposure.rgb);
    finalFragColor = vec4(GammaOfUnit(mapped), color.a);
    if (uPremultiplyAlpha)
    {
        finalFragColor.rgb *= clamp(finalFragColor.a, 0.0, 1.0);
    }
}
)glsl";

// View-space positions from the scene depth, with z counted as a positive distance, and the surface frame
// from the nearer neighbour on each axis. The passes draw at the size of the images they read, so texel
// reads are fetches of whole texels (what nearest sampling with clamping to the edges would read), which
// costs a software rasteriser a fraction of a filtered read.
const char* const kDepthFunctions = R"glsl(
uniform mat4 uViewToProjection;

float ViewZFromDepth(float depth)
{
    return uViewToProjection[2][3] / (2.0 * depth - 1.0 + uViewToProjection[2][2]);
}

vec3 ViewPositionFromDepth(vec2 uv, float depth)
{
    float z = ViewZFromDepth(depth);
    return vec3((2.0 * uv.x - 1.0) / uViewToProjection[0][0] * z, (2.0 * uv.y - 1.0) / uViewToProjection[1][1] * z,
                z);
}

float FetchClamped(sampler2D image, ivec2 texel)
{
    return texelFetch(image, clamp(texel, ivec2(0), textureSize(image, 0) - 1), 0).r;
}

// The texel that holds uv, as nearest sampling picks it.
ivec2 TexelAt(sampler2D image, vec2 uv)
{
    return ivec2(floor(uv * vec2(textureSize(image, 0))));
}

// The view position at a texel's centre.
vec3 ViewPositionAtTexel(sampler2D depthTexture, ivec2 texel)
{
    vec2 uv = (vec2(texel) + 0.5) / vec2(textureSize(depthTexture, 0));
    return ViewPositionFromDepth(uv, FetchClamped(depthTexture, texel));
}

vec3 NearerDifference(vec3 centre, vec3 before, vec3 after)
{
    vec3 towardsBefore = centre - before;
    vec3 towardsAfter = after - centre;
    return (dot(towardsBefore, towardsBefore) < dot(towardsAfter, towardsAfter)) ? towardsBefore : towardsAfter;
}

// The per-texel steps of the surface along the screen's x and y.
void SurfaceSteps(sampler2D depthTexture, ivec2 texel, vec3 centre, out vec3 tangent, out vec3 bitangent)
{
    vec3 left = ViewPositionAtTexel(depthTexture, texel - ivec2(1, 0));
    vec3 right = ViewPositionAtTexel(depthTexture, texel + ivec2(1, 0));
    vec3 down = ViewPositionAtTexel(depthTexture, texel - ivec2(0, 1));
    vec3 up = ViewPositionAtTexel(depthTexture, texel + ivec2(0, 1));
    tangent = NearerDifference(centre, left, right);
    bitangent = NearerDifference(centre, down, up);
}
)glsl";

// 1 where the hemisphere above the surface is open, 0 where it is fully occluded.
const char* const kAmbientOcclusionFragment = R"glsl(
uniform sampler2D sDepthTexture;
uniform sampler2D sAmbientColorTexture;

in vec2 screenUV;

out vec4 finalFragColor;

const int kSampleCount = 32;
const float kRadius = 0.5;
const float kDepthTolerance = 0.02;
const float kPi = 3.141592653589793;

// A hemisphere kernel around +z: the first four vectors are the engine's reference set; the others follow a
// golden-angle spiral from the pole towards the surface plane, their lengths growing from 0.1 to 0.95 with
// the square of their index, so that close samples dominate. Only the first 32 are read.
const vec3 kKernel[64] = vec3[64](
    vec3(0.192, -0.0512, 0.0905), vec3(-0.0584, 0.0987, 6.6e-5), vec3(0.0959, -0.0615, 0.5),
    vec3(-0.365, -0.0802, 0.536), vec3(0.0126, 0.0000, 0.1027), vec3(-0.0164, 0.0150, 0.1030),
    vec3(0.0026, -0.0291, 0.1037), vec3(0.0215, 0.0280, 0.1047), vec3(-0.0404, -0.0072, 0.1060),
    vec3(0.0394, -0.0251, 0.1077), vec3(-0.0136, 0.0505, 0.1096), vec3(-0.0267, -0.0515, 0.1117),
    vec3(0.0601, 0.0219, 0.1142), vec3(-0.0648, 0.0267, 0.1168), vec3(0.0324, -0.0693, 0.1196),
    vec3(0.0249, 0.0794, 0.1226), vec3(-0.0781, -0.0453, 0.1258), vec3(0.0954, -0.0210, 0.1291),
    vec3(-0.0607, 0.0863, 0.1325), vec3(-0.0146, -0.1127, 0.1361), vec3(0.0935, 0.0788, 0.1397),
    vec3(-0.1312, 0.0054, 0.1434), vec3(0.0998, -0.0993, 0.1471), vec3(-0.0070, 0.1506, 0.1509),
    vec3(-0.1032, -0.1237, 0.1547), vec3(0.1705, 0.0229, 0.1584), vec3(-0.1505, 0.1047, 0.1622),
    vec3(0.0428, -0.1904, 0.1658), vec3(0.1032, 0.1800, 0.1694), vec3(-0.2099, -0.0670, 0.1730),
    vec3(0.2121, -0.0980, 0.1764), vec3(-0.0955, 0.2283, 0.1797), vec3(-0.0886, -0.2463, 0.1828),
    vec3(0.2449, 0.1287, 0.1858), vec3(-0.2823, 0.0744, 0.1886), vec3(0.1665, -0.2589, 0.1911),
    vec3(0.0549, 0.3195, 0.1935), vec3(-0.2697, -0.2088, 0.1956), vec3(0.3572, -0.0296, 0.1975),
    vec3(-0.2556, 0.2763, 0.1990), vec3(0.0019, -0.3947, 0.2003), vec3(0.2779, 0.3064, 0.2013),
    vec3(-0.4312, -0.0400, 0.2019), vec3(0.3608, -0.2738, 0.2021), vec3(-0.0847, 0.4657, 0.2020),
    vec3(-0.2632, -0.4183, 0.2015), vec3(0.4972, 0.1363, 0.2005), vec3(-0.4781, 0.2453, 0.1991),
    vec3(0.1945, -0.5248, 0.1973), vec3(0.2196, 0.5394, 0.1950), vec3(-0.5473, -0.2594, 0.1922),
    vec3(0.6014, -0.1854, 0.1889), vec3(-0.3304, 0.5637, 0.1851), vec3(-0.1423, -0.6628, 0.1807),
    vec3(0.5730, 0.4070, 0.1757), vec3(-0.7226, 0.0901, 0.1701), vec3(0.4887, -0.5742, 0.1640),
    vec3(0.0284, 0.7796, 0.1572), vec3(-0.5662, -0.5745, 0.1497), vec3(0.8325, 0.0426, 0.1416),
    vec3(-0.6636, 0.5483, 0.1328), vec3(0.1228, -0.8798, 0.1233), vec3(0.5196, 0.7547, 0.1131),
    vec3(-0.9204, -0.2118, 0.1021));

void main()
{
    ivec2 texel = TexelAt(sDepthTexture, screenUV);
    vec3 position = ViewPositionAtTexel(sDepthTexture, texel);
    vec3 tangent;
    vec3 bitangent;
    SurfaceSteps(sDepthTexture, texel, position, tangent, bitangent);
    tangent = normalize(tangent);
    bitangent = normalize(bitangent);
    vec3 normal = cross(tangent, bitangent);
    mat3 frame = mat3(tangent, bitangent, -normal);

    // The kernel turns with a 5 x 5 pixel pattern, which the blur pass averages out.
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    int index = (pixel.x % 5) + 5 * (pixel.y % 5);
    float angle = float(index) * 2.0 * kPi / 25.0 * 9.0;
    mat2 rotation = mat2(cos(angle), sin(angle), -sin(angle), cos(angle));

    // The turn and the radius go into the frame, and the frame and the position go through the projection
    // once: a sample is then the position plus the kernel vector in these columns, each holding a
    // direction's projected x, y and w and its view z, which are all a sample needs.
    mat3 turned = frame * mat3(vec3(rotation[0], 0.0), vec3(rotation[1], 0.0), vec3(0.0, 0.0, 1.0)) * kRadius;
    vec4 centre = vec4(position, 1.0) * uViewToProjection;
    mat3x4 steps;
    for (int column = 0; column < 3; ++column)
    {
        vec4 projectedStep = vec4(turned[column], 0.0) * uViewToProjection;
        steps[column] = vec4(projectedStep.xyw, turned[column].z);
    }
    vec4 start = vec4(centre.xyw, position.z);

    float sum = 0.0;
    for (int i = 0; i < kSampleCount; ++i)
    {
        vec4 projected = start + steps * kKernel[i];
        vec2 sampleUV = -projected.xy / projected.z * 0.5 + 0.5;
        float samplePositionZ = projected.w;
        float sampleZ = ViewZFromDepth(FetchClamped(sDepthTexture, TexelAt(sDepthTexture, sampleUV)));
        float range = smoothstep(0.0, 1.0, kRadius / abs(position.z - sampleZ));
        float occluded = (sampleZ + kDepthTolerance <= samplePositionZ) ? 1.0 : 0.0;
        sum += 1.0 - occluded * range;
    }
    finalFragColor = vec4(vec3(sum / float(kSampleCount)), 1.0);
}
)glsl";

// The unoccluded ambient light times the square of the blurred openness, added onto the scene by the pass.
const char* const kAmbientCombineFragment = R"glsl(
uniform sampler2D sAlbedoTexture;
uniform sampler2D sMetalnessTexture;

in vec2 screenUV;

out vec4 finalFragColor;

void main()
{
    vec3 ambient = texture(sAlbedoTexture, screenUV).rgb;
    float factor = texture(sMetalnessTexture, screenUV).r;
    finalFragColor = vec4(ambient * factor * factor, 1.0);
}
)glsl";

// Averages the 5 x 5 rotation pattern of the occlusion, weighting each texel by how well its depth lies on
// the centre's plane, so occlusion does not bleed across depth steps.
const char* const kAmbientBlurFragment = R"glsl(
uniform sampler2D sAlbedoTexture;
uniform sampler2D sMetalnessTexture;

in vec2 screenUV;

out vec4 finalFragColor;

const float kPlaneTolerance = 0.05;

void main()
{
    ivec2 centreTexel = TexelAt(sMetalnessTexture, screenUV);
    vec3 centre = ViewPositionAtTexel(sMetalnessTexture, centreTexel);
    vec3 tangent;
    vec3 bitangent;
    SurfaceSteps(sMetalnessTexture, centreTexel, centre, tangent, bitangent);

    ivec2 occlusionTexel = TexelAt(sAlbedoTexture, screenUV);
    vec2 texel = 1.0 / vec2(textureSize(sAlbedoTexture, 0));
    float weightSum = 0.0;
    float occlusionSum = 0.0;
    for (int j = 0; j < 5; ++j)
    {
        for (int i = 0; i < 5; ++i)
        {
            ivec2 step = ivec2(i - 2, j - 2);
            vec2 offset = vec2(step) * texel;
            vec3 expected = centre + tangent * offset.x + bitangent * offset.y;
            float sampleZ = ViewZFromDepth(FetchClamped(sMetalnessTexture, centreTexel + step));
            float weight = clamp(1.0 - abs(sampleZ - expected.z) / kPlaneTolerance, 0.0, 1.0);
            weightSum += weight;
            occlusionSum += weight * FetchClamped(sAlbedoTexture, occlusionTexel + step);
        }
    }
    finalFragColor = vec4(vec3(occlusionSum / weightSum), 1.0);
}
)glsl";

// Camera-facing quads from the "Billboards" block, four vertices per instance (a triangle strip).
const char* const kBillboardVertex = R"glsl(
#include "gvn_shader_api.vert"

uniform vec2 uViewportSize;

struct Billboard
{
    vec4 position;
    vec4 size;
    vec4 uvs;
    vec4 color;
};

layout(std140) uniform Billboards
{
    Billboard billboards[256];
};

out vec4 billboardColor;
out vec2 billboardUV;

const vec2 kCorners[4] = vec2[4](vec2(-0.5, 0.5), vec2(0.5, 0.5), vec2(-0.5, -0.5), vec2(0.5, -0.5));

void main()
{
    Billboard billboard = billboards[gl_InstanceID];
    int corner = gl_VertexID % 4;
    vec2 offset = kCorners[corner];
    vec4 uvs = billboard.uvs;
    vec2 uvChoices[4] = vec2[4](uvs.xy, uvs.zy, uvs.xw, uvs.zw);
    billboardUV = uvChoices[corner];

    vec3 centre = billboard.position.xyz;
    if (billboard.size.z > 0.5)
    {
        // Fixed on screen: the corners move in device units after the divide.
        vec4 projected = vec4(centre, 1.0) * uWorldToView * uViewToProjection;
        projected /= projected.w;
        projected.xy += offset * billboard.size.xy / uViewportSize;
        gl_Position = projected;
    }
    else
    {
        vec3 right = uWorldToView[0].xyz;
        vec3 up = uWorldToView[1].xyz;
        vec3 world = centre + right * offset.x * billboard.size.x + up * offset.y * billboard.size.y;
        gl_Position = vec4(world, 1.0) * uWorldToView * uViewToProjection;
    }
    billboardColor = vec4(billboard.color.rgb, 1.0) * billboard.color.a;
}
)glsl";

const char* const kBillboardFragment = R"glsl(
#include "gvn_shader_api.frag"

in vec4 billboardColor;
in vec2 billboardUV;

out vec4 finalFragColor;

void main()
{
    vec4 t = texture(sAlbedoTexture, billboardUV);
    float a = t.a * billboardColor.a;
    vec3 rgb = (billboardColor * vec4(uMaterialColor.rgb, 1.0) * a * t).rgb;
    finalFragColor = MakeFinalOutputColor(rgb, a);
    if (finalFragColor.a < 0.05)
    {
        discard;
    }
}
)glsl";

// Particle meshes placed from the "Particle" block, one instance per particle.
const char* const kParticleVertex = R"glsl(
#include "gvn_shader_api.vert"

struct ParticleRecord
{
    vec4 position;
    vec4 rotation;
    vec4 color;
};

layout(std140) uniform Particle
{
    ParticleRecord particles[256];
};

in vec3 vsPosition;
in vec3 vsNormal;
in vec2 vsTextureUV;

out vec4 particleColor;
out vec2 particleUV;
out vec4 shadowCoordinates[4];

void main()
{
    ParticleRecord particle = particles[gl_InstanceID];
    float a = particle.rotation.x;
    float b = particle.rotation.y;
    float c = particle.rotation.z;
    // Turns about x, then y, then z by angles in radians (columns given, as GLSL builds matrices).
    float sa = sin(a);
    float ca = cos(a);
    float sb = sin(b);
    float cb = cos(b);
    float sc = sin(c);
    float cc = cos(c);
    mat4 rotationX = mat4(vec4(1.0, 0.0, 0.0, 0.0), vec4(0.0, ca, -sa, 0.0), vec4(0.0, sa, ca, 0.0),
                          vec4(0.0, 0.0, 0.0, 1.0));
    mat4 rotationY = mat4(vec4(cb, 0.0, sb, 0.0), vec4(0.0, 1.0, 0.0, 0.0), vec4(-sb, 0.0, cb, 0.0),
                          vec4(0.0, 0.0, 0.0, 1.0));
    mat4 rotationZ = mat4(vec4(cc, -sc, 0.0, 0.0), vec4(sc, cc, 0.0, 0.0), vec4(0.0, 0.0, 1.0, 0.0),
                          vec4(0.0, 0.0, 0.0, 1.0));
    float scale = particle.position.w;
    mat4 scaling = mat4(vec4(scale, 0.0, 0.0, 0.0), vec4(0.0, scale, 0.0, 0.0), vec4(0.0, 0.0, scale, 0.0),
                        vec4(0.0, 0.0, 0.0, 1.0));
    vec3 p = particle.position.xyz;
    mat4 translation = mat4(vec4(1.0, 0.0, 0.0, p.x), vec4(0.0, 1.0, 0.0, p.y), vec4(0.0, 0.0, 1.0, p.z),
                            vec4(0.0, 0.0, 0.0, 1.0));
    mat4 objectToWorld = rotationX * rotationY * rotationZ * scaling * translation;

    gl_Position = vec4(vsPosition, 1.0) * objectToWorld * uWorldToView * uViewToProjection;
    vec3 normal = normalize((vec4(vsNormal, 0.0) * objectToWorld).xyz);
    particleColor = vec4(particle.color.rgb, 1.0) * particle.color.a;
    particleUV = vsTextureUV;
    shadowCoordinates = PrepareShadowCoordinates(vsPosition, normal, objectToWorld);
}
)glsl";

const char* const kParticleFragment = R"glsl(
#include "gvn_shader_api.frag"

in vec4 particleColor;
in vec2 particleUV;
in vec4 shadowCoordinates[4];

out vec4 finalFragColor;
out vec4 finalAmbientColor;

// Particles in full shadow keep this much of their colour.
const float kShadowFloor = 0.225;

void main()
{
    float s = SampleShadowMapViewports(shadowCoordinates);
    vec4 t = texture(sAlbedoTexture, particleUV);
    vec3 rgb = (particleColor * uMaterialColor * t).rgb * max(kShadowFloor, s);
    float alpha = t.a * particleColor.a;
    // The curve goes on the colour itself, then coverage scales it again: on premultiplied colour it
    // would lift faint edges, and many faint layers of dark smoke would add up to white.
    vec3 straight = (alpha > 0.0) ? rgb / alpha : vec3(0.0);
    rgb = pow(max(straight, 0.0), vec3(1.0 / 2.23333)) * alpha;
    finalFragColor = vec4(rgb, alpha);
    finalAmbientColor = vec4(t.rgb * exp2(uCameraWhiteAndExposure.a), 1.0) * alpha;
    if (alpha < 0.05)
    {
        discard;
    }
}
)glsl";

std::string ScreenProgram(const char* title, const std::string& main)
{
    return ShaderTextHeader(title) + kScreenInputs + main;
}

} // namespace

InternalShaderTexts MakeEffectShaderTexts(InternalShader which)
{
    switch (which)
    {
    case InternalShader::BloomFilter:
        return {ShaderTextHeader("Bloom Filter Vertex Shader") + kScreenRayVertex,
                ScreenProgram("Bloom Filter Fragment Shader", std::string(kBrightPart) + kBloomFilterMain)};
    case InternalShader::BloomDown:
        return {ShaderTextHeader("Bloom Down Vertex Shader") + kScreenRayVertex,
                ScreenProgram("Bloom Down Fragment Shader", kBloomDownMain)};
    case InternalShader::BloomDownTiles:
        return {ShaderTextHeader("Bloom Down Tiles Vertex Shader") + BloomTileVertexText(),
                ScreenProgram("Bloom Down Tiles Fragment Shader", kBloomDownMain)};
    case InternalShader::BloomTileRows:
    case InternalShader::BloomTileMask:
    case InternalShader::BloomTileRuns:
    case InternalShader::BloomTileBufferRows:
    case InternalShader::BloomTilePairMask:
        return MakeBloomTileMaskShaderTexts(which);
    case InternalShader::BloomTileBlack:
        return MakeBloomTileBlackShaderTexts();
    case InternalShader::BloomUp:
        return {ShaderTextHeader("Bloom Up Vertex Shader") + kScreenRayVertex,
                ScreenProgram("Bloom Up Fragment Shader", kBloomUpMain)};
    case InternalShader::BloomUpDoubling:
        return {ShaderTextHeader("Bloom Up Doubling Vertex Shader") + kScreenRayVertex,
                ScreenProgram("Bloom Up Doubling Fragment Shader",
                              std::string("#define BLOOM_DOUBLING\n") + kBloomUpMain)};
    case InternalShader::BloomCombine:
        return {ShaderTextHeader("Bloom Combine Vertex Shader") + kScreenRayVertex,
                ScreenProgram("Bloom Combine Fragment Shader", kBloomCombineMain)};
    case InternalShader::SimpleCopy:
        return {ShaderTextHeader("Simple Copy Vertex Shader") + kScreenRayVertex,
                ScreenProgram("Simple Copy Fragment Shader", kSimpleCopyMain)};
    case InternalShader::PostEffects:
        return {ShaderTextHeader("Post Effects Vertex Shader") + kScreenRayVertex,
                ShaderTextHeader("Post Effects Fragment Shader") + kPostEffectsFragment};
    case InternalShader::AmbientOcclusion:
        return {ShaderTextHeader("Ambient Occlusion Vertex Shader") + kScreenVertex,
                ShaderTextHeader("Ambient Occlusion Fragment Shader") + kDepthFunctions +
                    kAmbientOcclusionFragment};
    case InternalShader::AmbientCombine:
        return {ShaderTextHeader("Ambient Combine Vertex Shader") + kScreenVertex,
                ShaderTextHeader("Ambient Combine Fragment Shader") + kAmbientCombineFragment};
    case InternalShader::AmbientBlur:
        return {ShaderTextHeader("Ambient Blur Vertex Shader") + kScreenVertex,
                ShaderTextHeader("Ambient Blur Fragment Shader") + kDepthFunctions + kAmbientBlurFragment};
    case InternalShader::Billboard:
        return {ShaderTextHeader("Billboard Vertex Shader") + kBillboardVertex,
                ShaderTextHeader("Billboard Fragment Shader") + kBillboardFragment};
    case InternalShader::Particle:
        return {ShaderTextHeader("Particle Vertex Shader") + kParticleVertex,
                ShaderTextHeader("Particle Fragment Shader") + kParticleFragment};
    default:
        return {};
    }
}

} // namespace gvnImplementation
