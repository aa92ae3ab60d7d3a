// The texts of the internal programs that draw the scene: sky, grid, the lit surfaces (No, Low and High
// Detail, High Detail with ambient occlusion, skinned and projected as decals), shadows and debug lines. All
// products are vector x matrix, as the engine's row-vector matrices reach the shaders.

#include "gvn/graphics/gvn_internal_shaders.h"

#include <GL/glew.h>
#include <cstring>

namespace gvnImplementation
{
namespace
{

// Preetham's daylight model, evaluated per pixel along the view ray. What depends only on the sun and the
// settings is worked out once per vertex (the same for all four) and handed on flat.
const char* const kSkyVertex = R"glsl(
#include "gvn_shader_api.vert"

uniform float uSkyLuminance;
uniform float uSkyTurbidity;
uniform float uSkyReileigh;

in vec3 vsPosition;

out vec4 viewRay;
flat out vec3 eyePosition;
flat out vec3 sunDirection;
flat out vec3 betaR;
flat out vec3 betaM;
flat out vec4 sunTerms;

const float pi = 3.141592653589793238462643383279502884197169;
const vec3 kUp = vec3(0.0, 1.0, 0.0);
const vec3 kLambda = vec3(680e-9, 550e-9, 450e-9);
const vec3 kMieK = vec3(0.686, 0.678, 0.666);
const float kMieV = 4.0;
const float kMieCoefficient = 0.005;
const float kSunIntensity = 1000.0;
const float kCutoffAngle = pi / 1.95;
const float kSteepness = 1.5;

vec3 TotalMie(float turbidity)
{
    float c = 0.2 * turbidity * 1e-17;
    return 0.434 * c * pi * pow(2.0 * pi / kLambda, vec3(kMieV - 2.0)) * kMieK;
}

float SunIntensity(float zenithCosine)
{
    return kSunIntensity * max(0.0, 1.0 - exp(-(kCutoffAngle - acos(zenithCosine)) / kSteepness));
}

void main()
{
    gl_Position = vec4(vsPosition.xy, 1.0, 1.0);
    viewRay = vec4(vsPosition.xy, 1.0, 1.0) * inverse(uObjectToProjection);

    // The eye is the origin of view space taken back to object space.
    vec4 eye = vec4(0.0, 0.0, 0.0, 1.0) * inverse(uObjectToView);
    eyePosition = eye.xyz / eye.w;
    vec3 s = normalize(uSunLightDirection.xyz);
    sunDirection = s;

    float sunfade = 1.0 - clamp(1.0 - exp(uSunLightDirection.y / 450000.0), 0.0, 1.0);
    float rayleighCoefficient = uSkyReileigh - (1.0 - sunfade);
    betaR = (0.00054532832366 / vec3(94.0, 40.0, 18.0)) * rayleighCoefficient;
    betaM = TotalMie(uSkyTurbidity) * kMieCoefficient;
    // The sun's intensity, the weight of the low-sun colour shift, the luminance scale and the final power.
    sunTerms = vec4(SunIntensity(dot(s, kUp)), clamp(pow(1.0 - dot(kUp, s), 5.0), 0.0, 1.0),
                    log2(2.0 / pow(uSkyLuminance, 4.0)), 1.0 / (1.2 + 1.2 * sunfade));
}
)glsl";

// Draws the sky from the flat per-vertex terms and one interpolated ray. The ray is divided by its
// w per pixel, because the homogeneous value is what interpolates correctly. Clamping dot(kUp, d)
// at 0 treats directions below the horizon as the horizon itself: the zenith angle stops at 90
// degrees, so the base of the power stays at 3.885 or more, never negative, which pow does not
// define. There the path is about 36.5 times the vertical one, against about 1 at the zenith. The
// sun disc begins about 1.9 degrees from the sun's direction. Ambient output is zero, so the sky
// adds no ambient light.
const char* const kSkyFragment = R"glsl(
#include "gvn_shader_api.frag"

in vec4 viewRay;
flat in vec3 eyePosition;
flat in vec3 sunDirection;
flat in vec3 betaR;
flat in vec3 betaM;
flat in vec4 sunTerms;

out vec4 finalFragColor;
out vec4 finalAmbientColor;

const vec3 kUp = vec3(0.0, 1.0, 0.0);
const float kMieDirectionalG = 0.8;
const float kRayleighZenithLength = 8400.0;
const float kMieZenithLength = 1250.0;
const float kSunDiscCosine = 0.99996192306417 * 0.9995;

float RayleighPhase(float cosTheta)
{
    return (3.0 / (16.0 * pi)) * (1.0 + cosTheta * cosTheta);
}

float HenyeyGreensteinPhase(float cosTheta, float g)
{
    return (1.0 / (4.0 * pi)) * (1.0 - g * g) / pow(1.0 - 2.0 * g * cosTheta + g * g, 1.5);
}

void main()
{
    // The ray from the eye through this pixel.
    vec3 d = normalize(viewRay.xyz / viewRay.w - eyePosition);
    vec3 s = sunDirection;
    float sunE = sunTerms.x;

    float zenithAngle = acos(max(0.0, dot(kUp, d)));
    float inverseLength =
        1.0 / (cos(zenithAngle) + 0.15 * pow(93.885 - degrees(zenithAngle), -1.253));
    float sR = kRayleighZenithLength * inverseLength;
    float sM = kMieZenithLength * inverseLength;
    vec3 extinction = exp(-(betaR * sR + betaM * sM));

    float cosTheta = dot(d, s);
    vec3 betaRTheta = betaR * RayleighPhase(cosTheta * 0.5 + 0.5);
    vec3 betaMTheta = betaM * HenyeyGreensteinPhase(cosTheta, kMieDirectionalG);
    vec3 scattering = sunE * ((betaRTheta + betaMTheta) / (betaR + betaM));

    vec3 inscattered = pow(scattering * (1.0 - extinction), vec3(1.5));
    inscattered *= mix(vec3(1.0), pow(scattering * extinction, vec3(0.5)), sunTerms.y);

    vec3 outscattered = 0.1 * extinction;
    float sunDisc = smoothstep(kSunDiscCosine, kSunDiscCosine + 0.001, cosTheta);
    outscattered += sunE * 19000.0 * extinction * sunDisc;

    vec3 color = (inscattered + outscattered) * 0.04 + vec3(0.0, 0.001, 0.0025) * 0.3;
    color *= sunTerms.z;
    color = pow(max(color, 0.0), vec3(sunTerms.w));

    // Darker towards the horizon.
    color = mix(color * 0.75, color, clamp(dot(d, kUp) * 0.5 + 0.5, 0.0, 1.0));
    vec3 sky = pow(color * 0.75, vec3(2.2));

    finalFragColor = MakeFinalOutputColor(sky, 1.0);
    finalAmbientColor = vec4(0.0);
}
)glsl";

// Maps texture coordinates from 0..1 to -1..1, so that length(centred) is 0 in the middle of the
// quad and 1 at the middle of each edge; the fragment stage fades by it. The line pattern comes
// from world x and z instead, so moving or scaling the quad moves the faded area but leaves the
// lines at their world positions.
const char* const kGridVertex = R"glsl(
#include "gvn_shader_api.vert"

in vec3 vsPosition;
in vec2 vsTextureUV;

out vec2 centred;
out vec2 worldXZ;

void main()
{
    gl_Position = vec4(vsPosition, 1.0) * uObjectToProjection;
    centred = vsTextureUV * 2.0 - 1.0;
    worldXZ = (vec4(vsPosition, 1.0) * uObjectToWorld).xz;
}
)glsl";

// Lines measures the distance to the nearest multiple of the spacing: at coordinate 3.1,
// fract(2.6) - 0.5 gives 0.1, and 2.9 gives the same. Dividing by fwidth turns that into pixels,
// so lines keep their width on screen at any distance. The finer the spacing, the faster it fades:
// with fade at 0.5, a line of the 10 grid has strength 1, one of the 1 grid 0.375 and one of the
// 0.25 grid 0.0625. The final factor brings everything to zero from the unit circle outwards,
// which leaves the quad's corners empty. Colour and alpha are scaled together.
const char* const kGridFragment = R"glsl(
#include "gvn_shader_api.frag"

in vec2 centred;
in vec2 worldXZ;

out vec4 fsColor;

// 1 on a line of the given spacing, fading to 0 over 1 / 1.5 of a pixel's footprint.
float Lines(float spacing)
{
    vec2 coordinate = worldXZ / spacing;
    vec2 distance = abs(fract(coordinate - 0.5) - 0.5) / fwidth(coordinate);
    return 1.0 - min(min(distance.x, distance.y) * 1.5, 1.0);
}

void main()
{
    float fade = max(0.0, 1.0 - length(centred));
    float strength = max(Lines(10.0), max(Lines(1.0) * 0.75 * fade, Lines(0.25) * 0.5 * fade * fade));
    fsColor = ToLinear(vec4(0.5, 0.5, 0.5, 1.0) * pow(strength, 1.45) * fade);
}
)glsl";

// The No Detail and Low Detail vertex stages: no API text, instancing written out here.
const char* const kSimpleLitVertex = R"glsl(
uniform mat4 uObjectToWorld;
uniform mat4 uObjectToView;
uniform mat4 uObjectToProjection;
uniform mat4 uWorldToView;
uniform mat4 uViewToProjection;
uniform vec4 uSunLightDirection;
uniform int uInstancedRendering;

layout(std140) uniform ubInstancedObjectTransforms
{
    mat4 instancedTransforms[256];
};

in vec3 vsPosition;
in vec3 vsNormal;
in vec4 vsColor;
in vec2 vsTextureUV;

out vec4 surfaceColor;
out vec2 surfaceUV;
out vec3 viewNormal;
out vec3 worldNormal;
flat out vec3 viewSun;
out vec3 toCamera;
#ifdef GVN_ENVIRONMENT
flat out mat3 viewToWorld;
#endif

void main()
{
    mat4 objectToWorld = uObjectToWorld;
    mat4 objectToView = uObjectToView;
    mat4 objectToProjection = uObjectToProjection;
    if (1 == uInstancedRendering)
    {
        objectToWorld = instancedTransforms[gl_InstanceID];
        objectToView = objectToWorld * uWorldToView;
        objectToProjection = objectToView * uViewToProjection;
    }
    gl_Position = vec4(vsPosition, 1.0) * objectToProjection;
#ifdef GVN_ENVIRONMENT
    worldNormal = normalize(vsNormal * inverse(transpose(mat3(objectToWorld))));
    viewToWorld = mat3(inverse(uWorldToView));
#else
    worldNormal = normalize((vec4(vsNormal, 0.0) * objectToWorld).xyz);
#endif
    viewNormal = worldNormal * mat3(uWorldToView);
    viewSun = (vec4(uSunLightDirection.xyz, 0.0) * uWorldToView).xyz;
    toCamera = -(vec4(vsPosition, 1.0) * objectToView).xyz;
    surfaceColor = vsColor;
    surfaceUV = vsTextureUV;
}
)glsl";

// Shared by every lit program that samples the environment map.
const char* const kEnvironmentFunctions = R"glsl(
// The environment map's last mip level: the sharpest reflection reads level 0.5, the roughest and the
// irradiance read the last level, which holds the average of the whole face.
float EnvironmentMipMax()
{
    ivec2 size = textureSize(sEnvironmentCubeTexture, 0);
    return floor(log2(float(max(min(size.x, size.y), 1))));
}

void SampleEnvironment(vec3 worldReflection, vec3 worldNormal, float metalness, float roughness, float ndv,
                       out vec3 radiance, out vec3 irradiance)
{
    float mipMax = EnvironmentMipMax();
    float spread = mix(0.05, roughness, ndv);
    float radianceLevel = 0.5 + mipMax * spread * spread;
    float k = mix(0.25, 0.5, metalness);
    radiance = k * 1.25 * GammaOfUnit(textureLod(sEnvironmentCubeTexture, worldReflection, radianceLevel).rgb);
    irradiance = k * GammaOfUnit(textureLod(sEnvironmentCubeTexture, worldNormal, mipMax).rgb);
}
)glsl";

// Holds only the include and the declarations, apart from the main function, so that the
// environment functions can be placed between the two: they need the included text before them,
// and main needs them before it. The inputs must match the outputs of kSimpleLitVertex in name,
// type and flat qualifier, and viewToWorld exists only under GVN_ENVIRONMENT, so both stages must
// be built with the same choice.
const char* const kSimpleLitFragment = R"glsl(
#include "gvn_shader_api.frag"

in vec4 surfaceColor;
in vec2 surfaceUV;
in vec3 viewNormal;
in vec3 worldNormal;
flat in vec3 viewSun;
in vec3 toCamera;
#ifdef GVN_ENVIRONMENT
flat in mat3 viewToWorld;
#endif

out vec4 finalFragColor;
)glsl";

// Lights a surface by the sun and, under GVN_ENVIRONMENT, by the cube map; without it both
// environment terms are plain white. No shadow map is read: s rises from 0 to 1 while N.L goes
// from 0 to 0.1 and stands where High Detail uses the shadow sample. The factor 0.95 keeps 1 - r
// at 0.05 or more while map and uniform are at most 1, so pow never sees a zero exponent at ndl 0;
// rough surfaces get flatter diffuse light, smooth ones nearly plain N.L. Tone mapping happens
// here, and the colour is multiplied by alpha before the cut-out test at 0.25.
const char* const kSimpleLitMain = R"glsl(
void main()
{
    vec3 N = normalize(viewNormal);
    vec4 A = surfaceColor * uMaterialColor * texture(sAlbedoTexture, surfaceUV, -1.0);
    vec3 V = normalize(toCamera);
    float ndv = max(0.05, dot(N, V));
    float m = ToLinear(ReadMetalnessMap(surfaceUV).g) * uMetalness;
    float r = ToLinear(ReadRoughnessMap(surfaceUV).r) * uRoughness * 0.95;
    float F = schlick_ior_fresnel(1.45 + 2.0 * m, ndv);

    vec3 L = viewSun;
    float ndl = max(0.0, dot(N, L));
    float s = smoothstep(0.0, 0.1, ndl);
    vec3 H = normalize(V + L);
    float ndh = max(0.0, dot(N, H));

#ifdef GVN_ENVIRONMENT
    vec3 radiance;
    vec3 irradiance;
    SampleEnvironment(reflect(-V, N) * viewToWorld, normalize(worldNormal), m, r, ndv, radiance, irradiance);
#else
    vec3 radiance = vec3(1.0);
    vec3 irradiance = vec3(1.0);
#endif

    float tint = mix(0.5, 1.0 + 0.75 * s, m);
    vec3 specularBase = radiance * mix(vec3(1.0), A.rgb, tint);
    vec3 diffuse = mix(A.rgb * A.rgb * (1.0 - m), A.rgb, m) * pow(ndl, 1.0 - r) * (1.0 - 0.75 * m);
    vec3 specular = (specularBase + 0.25 * m) * trowbridge_reitz_ndf(ndh, r);
    vec3 direct = 1.5 * uSunLightColor.rgb * (diffuse + specular) * s;
#ifdef GVN_ENVIRONMENT
    irradiance *= mix(0.5 * s + 0.5, s, m);
#endif
    vec3 environmentDiffuse = A.rgb * irradiance * (1.0 - F);
    vec3 environmentReflection = F * mix(radiance, specularBase, ndv) * (0.25 * s + 0.75);

    // A fixed camera: exposure 1.5 stops, the default white point, gamma 2.2.
    vec3 color = (direct + environmentDiffuse + environmentReflection) * exp2(1.5);
    color = ToneMapAces(color / vec3(4.0, 4.25, 4.5)) * ToneMapAces(vec3(1000.0));
    finalFragColor = vec4(ToGamma(color), 1.0) * A.a;
    if (finalFragColor.a < 0.25)
    {
        discard;
    }
}
)glsl";

// What the High Detail vertex stage hands on, written by the High Detail and the skinned vertex stages.
const char* const kHighDetailVertexCommon = R"glsl(
#include "gvn_shader_api.vert"

in vec3 vsPosition;
in vec3 vsNormal;
in vec4 vsColor;
in vec2 vsTextureUV;

out vec4 surfaceColor;
out vec2 surfaceUV;
out mat3 viewFrame;
out mat3 worldFrame;
flat out vec3 viewSun;
out vec3 toCamera;
flat out mat3 viewToWorld;
out vec4 shadowCoordinates[4];

// A frame for normal mapping built from the normal alone: (tangent, bitangent, normal) as columns.
mat3 FrameFromNormal(vec3 n)
{
    vec3 tangent = vec3(n.z, n.y, -n.x);
    return mat3(tangent, cross(n, tangent), n);
}

void WriteSurface(vec3 position, vec3 worldNormal, mat4 objectToWorld, mat4 objectToView, mat4 objectToProjection)
{
    gl_Position = vec4(position, 1.0) * objectToProjection;
    vec3 viewNormal = worldNormal * mat3(uWorldToView);
    viewSun = (vec4(uSunLightDirection.xyz, 0.0) * uWorldToView).xyz;
    viewToWorld = mat3(inverse(uWorldToView));
    toCamera = -(vec4(position, 1.0) * objectToView).xyz;
    shadowCoordinates = PrepareShadowCoordinates(position, worldNormal, objectToWorld);
    viewFrame = FrameFromNormal(viewNormal);
    worldFrame = FrameFromNormal(worldNormal);
    surfaceColor = vsColor;
    surfaceUV = vsTextureUV;
}
)glsl";

// Must follow kHighDetailVertexCommon, which declares the inputs and WriteSurface.
// GetObjectTransforms has to run first, because it fills the three matrices that the normal and
// WriteSurface then use. The position stays in object space, while the normal is handed over
// already in world space, as WriteSurface expects.
const char* const kHighDetailVertexMain = R"glsl(
void main()
{
    mat4 objectToWorld;
    mat4 objectToView;
    mat4 objectToProjection;
    GetObjectTransforms(objectToWorld, objectToView, objectToProjection);
    vec3 worldNormal = NormalFromObjectToWorld(vsNormal, objectToWorld);
    WriteSurface(vsPosition, worldNormal, objectToWorld, objectToView, objectToProjection);
}
)glsl";

// Skinning: up to four bones per vertex, their indices and weights packed into one byte each.
const char* const kAnimationVertexMain = R"glsl(
layout(std140) uniform ubAnimationTransforms
{
    mat4 animationTransforms[256];
};

in uint vsBoneIndices;
in uint vsBoneWeights;

void main()
{
    mat4 objectToWorld;
    mat4 objectToView;
    mat4 objectToProjection;
    GetObjectTransforms(objectToWorld, objectToView, objectToProjection);

    vec4 skinnedPosition = vec4(0.0);
    vec3 skinnedNormal = vec3(0.0);
    for (int k = 0; k < 4; ++k)
    {
        uint index = (vsBoneIndices >> uint(8 * k)) & 255u;
        if (255u == index)
        {
            continue;
        }
        float weight = float((vsBoneWeights >> uint(8 * k)) & 255u) / 255.0;
        // The buffer holds the engine's row-major matrices as they are, so each arrives transposed.
        mat4 bone = transpose(animationTransforms[index]);
        skinnedPosition += weight * (vec4(vsPosition, 1.0) * bone);
        skinnedNormal += weight * NormalFromObjectToWorld(vsNormal, bone * objectToWorld);
    }
    vec3 worldNormal = NormalFromObjectToWorld(normalize(skinnedNormal), objectToWorld);
    WriteSurface(skinnedPosition.xyz, worldNormal, objectToWorld, objectToView, objectToProjection);
}
)glsl";

// The surface inputs and the lighting of the High Detail fragment stage, shared by the programs built on it.
const char* const kHighDetailShading = R"glsl(
out vec4 finalFragColor;
out vec4 finalAmbientColor;

struct Surface
{
    vec4 color;
    vec2 uv;
    mat3 viewFrame;
    mat3 worldFrame;
    vec3 viewSun;
    vec3 toCamera;
    mat3 viewToWorld;
    vec4 shadowCoordinates[4];
};

// The frame's normal bent towards the mapped normal by the material's normal strength.
vec3 MappedNormal(mat3 frame, vec3 mapNormal)
{
    vec3 n = normalize(frame[2]);
    return normalize(mix(n, normalize(frame * mapNormal), uNormalStrength));
}

void ShadeSurface(Surface surface)
{
    vec3 mapNormal = normalize(ReadNormalMap(surface.uv).rgb * 2.0 - 1.0);
    vec3 N = MappedNormal(surface.viewFrame, mapNormal);
    vec3 worldNormal = MappedNormal(surface.worldFrame, mapNormal);
    float s = SampleShadowMapViewports(surface.shadowCoordinates);
    vec4 A = surface.color * uMaterialColor * texture(sAlbedoTexture, surface.uv, -1.0);
    vec3 V = normalize(surface.toCamera);
    float ndv = max(0.05, dot(N, V));
    float m = ToLinear(ReadMetalnessMap(surface.uv).g) * uMetalness;
    float r = ToLinear(ReadRoughnessMap(surface.uv).r) * uRoughness * 0.95;
    float F = schlick_ior_fresnel(1.45 + 2.0 * m, ndv);

    vec3 radiance;
    vec3 irradiance;
    SampleEnvironment(reflect(-V, N) * surface.viewToWorld, worldNormal, m, r, ndv, radiance, irradiance);

    float tint = mix(0.5, 1.0 + 0.75 * s, m);
    vec3 specularBase = radiance * mix(vec3(1.0), A.rgb, tint);

    vec3 L = surface.viewSun;
    float ndl = max(0.0, dot(N, L));
    vec3 H = normalize(V + L);
    float ndh = max(0.0, dot(N, H));
    vec3 diffuse = mix(A.rgb * A.rgb * (1.0 - m), A.rgb, m) * pow(ndl, 1.0 - r) * (1.0 - 0.75 * m);
    vec3 specular = (specularBase + 0.25 * m) * trowbridge_reitz_ndf(ndh, r);
    vec3 direct = 1.5 * uSunLightColor.rgb * (diffuse + specular) * s;

#ifdef GVN_AMBIENT_OCCLUSION_PASS
    // Ambient occlusion darkens the environment's diffuse light later, so it stays out of the colour here.
    vec3 environmentDiffuse = A.rgb * irradiance * (1.0 - F);
    vec3 indirect = F * mix(radiance, specularBase, ndv) * s;
#else
    irradiance *= mix(0.5 * s + 0.5, s, m);
    vec3 environmentDiffuse = A.rgb * irradiance * (1.0 - F);
    vec3 indirect = F * mix(radiance, specularBase, ndv) * (0.25 * s + 0.75);
    if (!uIsAmbientOcclusionEnabled)
    {
        indirect += environmentDiffuse;
    }
#endif

    finalFragColor = MakeFinalOutputColor(max(direct + indirect, 0.0), A.a);
    finalAmbientColor = vec4(max(environmentDiffuse, 0.0) * exp2(uCameraWhiteAndExposure.a), 1.0) * A.a;
    if (finalFragColor.a < 0.25)
    {
        discard;
    }
}
)glsl";

// The inputs are declared here and not in kHighDetailShading, because the decal program shares
// that shading but has no such inputs and works the values out itself. They must match the outputs
// of kHighDetailVertexCommon. The Surface constructor takes its arguments by position, so a field
// added or moved in the struct must be changed here and in kDecalFragmentMain as well; viewFrame
// and worldFrame have the same type, and swapping them would compile without complaint.
const char* const kHighDetailFragmentMain = R"glsl(
in vec4 surfaceColor;
in vec2 surfaceUV;
in mat3 viewFrame;
in mat3 worldFrame;
flat in vec3 viewSun;
in vec3 toCamera;
flat in mat3 viewToWorld;
in vec4 shadowCoordinates[4];

void main()
{
    ShadeSurface(Surface(surfaceColor, surfaceUV, viewFrame, worldFrame, viewSun, toCamera, viewToWorld,
                         shadowCoordinates));
}
)glsl";

const char* const kDecalVertex = R"glsl(
#include "gvn_shader_api.vert"

in vec3 vsPosition;
in vec4 vsColor;

out vec4 clipPosition;
out vec4 surfaceColor;

void main()
{
    mat4 objectToWorld;
    mat4 objectToView;
    mat4 objectToProjection;
    GetObjectTransforms(objectToWorld, objectToView, objectToProjection);
    clipPosition = vec4(vsPosition, 1.0) * objectToProjection;
    gl_Position = clipPosition;
    surfaceColor = vsColor;
}
)glsl";

// The decal finds the surface behind each pixel of its box in the scene's depth and lights it like High
// Detail.
const char* const kDecalFragmentMain = R"glsl(
uniform mat4 uObjectToView;
uniform mat4 uWorldToView;
uniform mat4 uViewToProjection;
uniform mat4 uSunCameraView;
uniform mat4 uSunCameraProjection[4];
uniform vec4 uShadowNormalOffset;
uniform sampler2D sDepthTexture;

in vec4 clipPosition;
in vec4 surfaceColor;

const mat4 kShadowBias = mat4(vec4(0.5, 0.0, 0.0, 0.5), vec4(0.0, 0.5, 0.0, 0.5), vec4(0.0, 0.0, 0.5, 0.5),
                              vec4(0.0, 0.0, 0.0, 1.0));

vec3 ViewPositionAt(vec2 uv, float depth)
{
    float z = -uViewToProjection[2][3] / (2.0 * depth - 1.0 + uViewToProjection[2][2]);
    return vec3(-(2.0 * uv.x - 1.0) / uViewToProjection[0][0] * z,
                -(2.0 * uv.y - 1.0) / uViewToProjection[1][1] * z, z);
}

float DepthAt(vec2 uv)
{
    return texture(sDepthTexture, uv).r;
}

// The edge of the surface along one screen axis, taken from the side whose depths continue the centre's
// best, so that the frame does not bend over a depth step.
vec3 SurfaceEdge(vec2 uv, float centreDepth, vec3 centre, vec2 step)
{
    float before1 = DepthAt(uv - step);
    float before2 = DepthAt(uv - 2.0 * step);
    float after1 = DepthAt(uv + step);
    float after2 = DepthAt(uv + 2.0 * step);
    float beforeError = abs(before1 * before2 / (2.0 * before2 - before1) - centreDepth);
    float afterError = abs(after1 * after2 / (2.0 * after2 - after1) - centreDepth);
    if (beforeError < afterError)
    {
        return centre - ViewPositionAt(uv - step, before1);
    }
    return ViewPositionAt(uv + step, after1) - centre;
}

mat3 FrameFromNormal(vec3 n)
{
    vec3 tangent = vec3(n.z, n.y, -n.x);
    return mat3(tangent, cross(n, tangent), n);
}

void main()
{
    vec2 screen = clipPosition.xy / clipPosition.w * 0.5 + 0.5;
    float depth = DepthAt(screen);
    vec3 viewPosition = ViewPositionAt(screen, depth);

    vec4 decal = vec4(viewPosition, 1.0) * inverse(uObjectToView);
    vec3 decalPosition = decal.xyz / decal.w + vec3(0.5, 0.5, 0.0);
    if (decalPosition.x < 0.0 || decalPosition.x > 1.0 || decalPosition.y < 0.0 || decalPosition.y > 1.0 ||
        decalPosition.z < 0.0 || decalPosition.z > 0.5)
    {
        discard;
    }

    vec2 texel = 1.0 / vec2(textureSize(sDepthTexture, 0));
    vec3 tangent = SurfaceEdge(screen, depth, viewPosition, vec2(texel.x, 0.0));
    vec3 bitangent = SurfaceEdge(screen, depth, viewPosition, vec2(0.0, texel.y));
    vec3 viewNormal = normalize(cross(tangent, bitangent));
    mat4 viewToWorld = inverse(uWorldToView);
    vec3 worldNormal = viewNormal * mat3(viewToWorld);
    vec3 worldPosition = (vec4(viewPosition, 1.0) * viewToWorld).xyz;

    // The shadow coordinates of the reconstructed point, as the vertex stages make them.
    float facing = max(0.0, dot(worldNormal, uSunLightDirection.xyz));
    vec4 shadow[4];
    for (int i = 0; i < 4; ++i)
    {
        vec4 p = vec4(worldPosition + worldNormal * facing * uShadowNormalOffset[i], 1.0) * uSunCameraView;
        shadow[i] = p * uSunCameraProjection[i] * kShadowBias;
    }

    vec3 viewSun = (vec4(uSunLightDirection.xyz, 0.0) * uWorldToView).xyz;
    ShadeSurface(Surface(surfaceColor, decalPosition.xy, FrameFromNormal(viewNormal), FrameFromNormal(worldNormal),
                         viewSun, -viewPosition, mat3(viewToWorld), shadow));
}
)glsl";

// With 4 viewports, instance 9 takes transform 9 / 4 = 2 and viewport 9 % 4 = 1, so a draw over
// all cascades needs objects times viewports instances, with the transforms stored once per
// object. The max with 1 keeps the division valid when the count is 0. Without the extension the
// matrix is picked by uCurrentViewportIndex and the cascades are drawn one by one; the count must
// then be at most 1, or the division would still group the instances. Colour and texture
// coordinates are passed on only for the cut-out test.
const char* const kShadowVertex = R"glsl(
uniform mat4 uObjectToWorld;
uniform mat4 uShadowMatrices[4];
uniform int uInstancedRendering;
uniform int uTotalViewportCount;
uniform int uCurrentViewportIndex;

layout(std140) uniform ubInstancedObjectTransforms
{
    mat4 instancedTransforms[256];
};

in vec3 vsPosition;
in vec4 vsColor;
in vec2 vsTextureUV;

out vec4 surfaceColor;
out vec2 surfaceUV;

void main()
{
    // One draw may cover every cascade: instance i goes to viewport i modulo the viewport count.
    int viewportCount = max(uTotalViewportCount, 1);
    mat4 objectToWorld = uObjectToWorld;
    if (1 == uInstancedRendering)
    {
        objectToWorld = instancedTransforms[gl_InstanceID / viewportCount];
    }
    int viewport = uCurrentViewportIndex;
#ifdef GL_AMD_vertex_shader_viewport_index
    if (uTotalViewportCount > 1)
    {
        viewport = gl_InstanceID % uTotalViewportCount;
        gl_ViewportIndex = viewport;
    }
#endif
    gl_Position = vec4(vsPosition, 1.0) * objectToWorld * uShadowMatrices[viewport];
    surfaceColor = vsColor;
    surfaceUV = vsTextureUV;
}
)glsl";

// The alpha tested is the product of vertex, material and texture alpha: 0.5 * 1.0 * 0.4 = 0.2 is
// discarded, while exactly 0.25 stays. The lit programs cut at the same threshold, so it has to
// change in all of them together, or a surface and its shadow would get different outlines.
const char* const kShadowFragment = R"glsl(
uniform sampler2D sAlbedoTexture;
uniform vec4 uMaterialColor;

in vec4 surfaceColor;
in vec2 surfaceUV;

out vec4 finalFragColor;

void main()
{
    // Only depth matters; cut-outs cast no shadow.
    if ((surfaceColor * uMaterialColor * texture(sAlbedoTexture, surfaceUV)).a < 0.25)
    {
        discard;
    }
    finalFragColor = vec4(1.0);
}
)glsl";

// For casters whose every fragment has alpha of at least the cut-out threshold: what the shadow program
// writes for them, without the texture read and the test that never discards.
const char* const kSolidShadowFragment = R"glsl(
out vec4 finalFragColor;

void main()
{
    finalFragColor = vec4(1.0);
}
)glsl";

// Takes the points straight from object space to the projection, with no instancing and no API
// text, so uObjectToProjection is the only uniform that must be set for this stage. The colour is
// interpolated, so a line whose ends differ in colour blends from one to the other.
const char* const kVisualizationVertex = R"glsl(
uniform mat4 uObjectToProjection;

in vec3 vsPosition;
in vec4 vsColor;

out vec4 lineColor;

void main()
{
    gl_Position = vec4(vsPosition, 1.0) * uObjectToProjection;
    lineColor = vsColor;
}
)glsl";

// The include is here for ToLinear, which takes the interpolated vertex colour. No light, exposure
// or alpha test is applied, so the colour written depends on the vertex colours alone.
const char* const kVisualizationFragment = R"glsl(
#include "gvn_shader_api.frag"

in vec4 lineColor;

out vec4 finalFragColor;

void main()
{
    finalFragColor = ToLinear(lineColor);
}
)glsl";

// Asks the current OpenGL context, so one must be current on this thread and the GLEW entry points
// must be loaded before the call. Nothing is cached: the list is walked again on each call.
bool HasViewportIndexExtension()
{
    // Starts at 0, so that a query that fails and writes nothing leaves the loop with no names to
    // read and the answer false.
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint index = 0; index < count; ++index)
    {
        // Extensions are read one at a time by index, because core profiles no longer offer the
        // single string with all the names. Valid indices run from 0 to count - 1.
        const GLubyte* name = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(index));
        // glGetStringi returns null on an error, and strcmp must not be given null, so the pointer
        // is tested first. The whole name is compared, so a longer extension name that merely
        // starts the same way does not match.
        if (nullptr != name &&
            0 == std::strcmp("GL_AMD_vertex_shader_viewport_index", reinterpret_cast<const char*>(name)))
        {
            return true;
        }
    }
    // Reached when no name matched or the list was empty. The shadow text then gets no #extension
    // line.
    return false;
}

// The API text, then the environment functions and the shading built on them, then the stage's own main.
std::string HighDetailFragment(const char* title, const char* definitions, const char* main)
{
    // The definitions stand before the include and the shading, because an #ifdef sees only what
    // was defined above it. They must be empty or end in a line break, since the #include
    // directive follows directly and needs a line of its own. GLSL also wants functions declared
    // before use, which fixes the rest: SampleEnvironment before ShadeSurface, and ShadeSurface
    // before main.
    return ShaderTextHeader(title) + definitions + "#include \"gvn_shader_api.frag\"\n" +
           kEnvironmentFunctions + kHighDetailShading + main;
}

} // namespace

// Joins the pieces for one program and returns the vertex text first and the fragment text second.
// Nothing is compiled here, so a mismatch between the stages shows up only when the texts are
// compiled and linked. Most cases merely join strings; the two shadow cases also query OpenGL and
// therefore need a current context.
InternalShaderTexts MakeSceneShaderTexts(InternalShader which)
{
    switch (which)
    {
    // Both sky texts pass several values by name, flat ones among them, so the two have to be
    // changed together. The order of the four parts of sunTerms is a rule between them too:
    // intensity, low-sun weight, luminance scale, final power.
    case InternalShader::Sky:
        return {ShaderTextHeader("Sky Vertex Shader") + kSkyVertex,
                ShaderTextHeader("Sky Fragment Shader") + kSkyFragment};
    case InternalShader::Grid:
        return {ShaderTextHeader("Grid Vertex Shader") + kGridVertex,
                ShaderTextHeader("Grid Fragment Shader") + kGridFragment};
    // Without GVN_ENVIRONMENT the main function never calls SampleEnvironment, so
    // kEnvironmentFunctions can be left out and the program reads no cube map.
    case InternalShader::NoDetail:
        return {ShaderTextHeader("No Detail Vertex Shader") + kSimpleLitVertex,
                ShaderTextHeader("No Detail Fragment Shader") + kSimpleLitFragment + kSimpleLitMain};
    // The define goes into both stages, because the viewToWorld output and input both depend on
    // it; set in the fragment stage alone, the input would have no matching output. In the vertex
    // stage it also switches the normal to the inverse transpose of the object matrix, which keeps
    // normals upright under uneven scaling.
    case InternalShader::LowDetail:
        return {ShaderTextHeader("Low Detail Vertex Shader") + "#define GVN_ENVIRONMENT\n" + kSimpleLitVertex,
                ShaderTextHeader("Low Detail Fragment Shader") + "#define GVN_ENVIRONMENT\n" +
                    kSimpleLitFragment + kEnvironmentFunctions + kSimpleLitMain};
    // Built without extra definitions, so the shading chooses at run time: with
    // uIsAmbientOcclusionEnabled false, the environment's diffuse light is added to the colour;
    // with it true, that light is left out of the colour and appears in finalAmbientColor alone.
    // The ambient output is written either way.
    case InternalShader::HighDetail:
        return {ShaderTextHeader("High Detail Vertex Shader") + kHighDetailVertexCommon +
                    kHighDetailVertexMain,
                HighDetailFragment("High Detail Fragment Shader", "", kHighDetailFragmentMain)};
    // Uses the same vertex text as High Detail, so only the shading differs. The define drops the
    // run-time test and keeps the environment's diffuse light out of the colour. It also lets
    // shadow act differently: in full shadow the reflection falls to 0 instead of 0.25 of its
    // value, and the irradiance is not dimmed at all, where High Detail halves it for a non-metal.
    // In full light both give the same factors.
    case InternalShader::HighDetailAmbientOcclusion:
        return {ShaderTextHeader("High Detail Vertex Shader") + kHighDetailVertexCommon +
                    kHighDetailVertexMain,
                HighDetailFragment("High Detail Ambient Occlusion Fragment Shader",
                                   "#define GVN_AMBIENT_OCCLUSION_PASS\n", kHighDetailFragmentMain)};
    // Shares the High Detail shading but fills the Surface from the scene's depth. A point is kept
    // when its object-space x and y lie within -0.5 to 0.5 and its z within 0 to 0.5; x and y plus
    // 0.5 become the texture coordinates. So (0.2, -0.1, 0.3) is lit with (0.7, 0.4), while a z of
    // 0.6 is discarded. The depth texture must already hold the scene, and it must not be the
    // depth buffer being written by the same draw.
    case InternalShader::Decal:
        return {ShaderTextHeader("Decal Shader") + kDecalVertex,
                HighDetailFragment("Decal Shader", "", kDecalFragmentMain)};
    // Pairs the skinning main with the unchanged High Detail fragment stage, which works because
    // both vertex mains end in WriteSurface. Index byte 255 marks an unused slot, so bones 0 to
    // 254 can be addressed. Weight bytes are divided by 255 and not normalised afterwards: 128 and
    // 127 add up to 1, but bytes adding up to 204 would pull the vertex to 0.8 of its position, so
    // the mesh data has to sum to 255.
    case InternalShader::Animation:
        return {ShaderTextHeader("Unstable/Test Animation Vertex Shader") + kHighDetailVertexCommon +
                    kAnimationVertexMain,
                HighDetailFragment("Unstable/Test Animation Fragment Shader", "", kHighDetailFragmentMain)};
    // The extension line is added only when the context lists the extension, because "require"
    // makes compilation fail where it is not supported. It comes straight after the header, since
    // GLSL accepts #extension only ahead of the first ordinary declaration.
    case InternalShader::Shadow:
    case InternalShader::SolidShadow:
    {
        // The single-pass cascade draw needs the viewport index in the vertex stage where the context has it.
        // Both programs share the vertex stage, so they write the same depth.
        const char* extension =
            HasViewportIndexExtension() ? "#extension GL_AMD_vertex_shader_viewport_index : require\n" : "";
        // Only the titles and the fragment stage differ between the two programs; the extension
        // line and vertex text are the same in both branches and have to stay so for the depths to
        // agree.
        if (InternalShader::SolidShadow == which)
        {
            // Fit only for casters that the cut-out test could never touch, because this fragment
            // stage reads no colour, material or texture. A caster with holes would cast a solid
            // shadow here. The vertex stage still writes its colour and texture coordinates, which
            // GLSL allows to go unread.
            return {ShaderTextHeader("Solid Shadow Vertex Shader") + extension + kShadowVertex,
                    ShaderTextHeader("Solid Shadow Fragment Shader") + kSolidShadowFragment};
        }
        // The general choice, correct for casters with cut-outs and solid ones alike; it needs the
        // albedo texture and the material colour to be set for the draw, even though just depth is
        // wanted.
        return {ShaderTextHeader("Shadow Vertex Shader") + extension + kShadowVertex,
                ShaderTextHeader("Shadow Fragment Shader") + kShadowFragment};
    }
    // The vertex text has no include while the fragment text does, so the two stages do not share
    // the API's declarations; they meet only in lineColor.
    case InternalShader::Visualization:
        return {ShaderTextHeader("Visualization Vertex") + kVisualizationVertex,
                ShaderTextHeader("Visualization Fragment") + kVisualizationFragment};
    // A value without a case of its own ends here and gets an empty result, with no error raised
    // and no message. A new scene program therefore needs a case above before its texts can be
    // built.
    default:
        return {};
    }
}

} // namespace gvnImplementation
