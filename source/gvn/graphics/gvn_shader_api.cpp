// The shader API texts the engine's and the game's shaders include: the uniforms the engine sets on every
// shader and the helpers they share. Products are written vector x matrix, matching the engine's row-vector
// matrices, which reach the shaders transposed.

#include "gvn/graphics/gvn_shader_includes.h"
#include "gvn/graphics/gvn_shader_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace gvnImplementation
{
namespace
{

// The matrices arrive transposed, so a product reads from left to right: object to world, to view,
// to projection. An instanced draw may hold at most 256 instances, since gl_InstanceID indexes the
// block directly. With the vector on the left, each vec4 of a matrix constructor yields one
// component of the result: bias gives x' = 0.5 x + 0.5 w, which takes clip x = -1 to 0 and x = 1
// to 1 for w = 1. OldCofactor writes out the same nine terms that Cofactor gets from cross
// products.
const char* const kVertexShaderApi = R"glsl(

// Transforms of the object being drawn, set by the engine before every draw.
uniform mat4 uObjectToProjection;
uniform mat4 uObjectToView;
uniform mat4 uObjectToWorld;
uniform mat4 uWorldToView;
uniform mat4 uViewToProjection;

// The sun's view and the projection of each of the four shadow cascades.
uniform mat4 uSunCameraView;
uniform mat4 uSunCameraProjection[4];
uniform vec4 uSunLightDirection;
uniform vec4 uShadowNormalOffset;

// 1 while an instanced draw takes its object transforms from the block below.
uniform int uInstancedRendering;

layout(std140) uniform ubInstancedObjectTransforms
{
    mat4 instancedTransforms[256];
};

void GetObjectTransforms(out mat4 objectToWorld, out mat4 objectToView, out mat4 objectToProjection)
{
    if (1 == uInstancedRendering)
    {
        objectToWorld = instancedTransforms[gl_InstanceID];
        objectToView = objectToWorld * uWorldToView;
        objectToProjection = objectToView * uViewToProjection;
    }
    else
    {
        objectToWorld = uObjectToWorld;
        objectToView = uObjectToView;
        objectToProjection = uObjectToProjection;
    }
}

// The cofactor matrix of the upper 3x3 part, for transforming normals; assumes the last column is (0, 0, 0, 1).
mat3 Cofactor(in mat4 m)
{
    return mat3(cross(m[1].xyz, m[2].xyz), cross(m[2].xyz, m[0].xyz), cross(m[0].xyz, m[1].xyz));
}

mat3 OldCofactor(in mat4 m)
{
    mat3 c;
    c[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    c[0][1] = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    c[0][2] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    c[1][0] = m[2][1] * m[0][2] - m[2][2] * m[0][1];
    c[1][1] = m[2][2] * m[0][0] - m[2][0] * m[0][2];
    c[1][2] = m[2][0] * m[0][1] - m[2][1] * m[0][0];
    c[2][0] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
    c[2][1] = m[0][2] * m[1][0] - m[0][0] * m[1][2];
    c[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    return c;
}

vec3 NormalFromObjectToWorld(in vec3 normal, in mat4 objectToWorld)
{
    return normalize(normal * Cofactor(objectToWorld));
}

// Clip coordinates -1..1 to texture coordinates 0..1.
const mat4 bias = mat4(vec4(0.5, 0.0, 0.0, 0.5), vec4(0.0, 0.5, 0.0, 0.5), vec4(0.0, 0.0, 0.5, 0.5),
                       vec4(0.0, 0.0, 0.0, 1.0));

// The position is in object space: it is taken to the sun's view through objectToWorld here.
vec4[4] PrepareShadowCoordinates(in vec3 positionWorld, in vec3 normalWorld, in mat4 objectToWorld)
{
    mat4 objectToSunView = objectToWorld * uSunCameraView;
    float facing = max(0.0, dot(normalWorld, uSunLightDirection.xyz));
    vec4 result[4];
    for (int i = 0; i < 4; ++i)
    {
        float offset = facing * uShadowNormalOffset[i];
        vec4 p = vec4(positionWorld + normalWorld * offset, 1.0) * objectToSunView;
        result[i] = p * uSunCameraProjection[i] * bias;
    }
    return result;
}
)glsl";

// The text stops before the lookup's code because the generated tap table and switch go in
// between. Its first sentence about the sample count is more than a remark: kSampleCountLine
// repeats it, and the functions below search for it. A uniform that FixSwitchUniforms is to turn
// into a constant, such as uSurfaceMaps, must stay declared alone, as a bool or an int, without an
// initialiser.
const char* const kFragmentShaderApi = R"glsl(

// The shadow lookup takes its sample count from the uniform unless a build fixes it on this line.
// Surface, light and camera inputs set by the engine.
uniform sampler2D sAlbedoTexture;
uniform vec4 uAmbientLightColor;
uniform vec4 uSunLightColor;
uniform vec4 uSunLightDirection;
uniform vec4 uMaterialColor;
uniform bool uIsUsingTonemap;
uniform bool uIsHighDynamicRange;
uniform bool uIsAmbientOcclusionEnabled;
// White point in rgb, exposure in stops in a.
uniform vec4 uCameraWhiteAndExposure;
uniform samplerCube sEnvironmentCubeTexture;
uniform float uMetalness;
uniform float uRoughness;
uniform float uNormalStrength;
uniform sampler2D sMetalnessTexture;
uniform sampler2D sRoughnessTexture;
uniform sampler2D sNormalTexture;
// 0 while the bound material has no metalness, roughness or normal map of its own and the engine's stand-ins
// (white, white and the flat normal) are bound for all three; 1 otherwise. A switch: a program built with it
// fixed at 0 knows their texels and reads none of them (see the Read...Map functions).
uniform int uSurfaceMaps;

// The shadow atlas holds the four cascades, one in each quarter.
uniform sampler2DShadow sShadowTexture;
uniform int uShadowPoissonSamples;
uniform vec4 uShadowPoissonScales;
uniform vec4 uShadowBias;
)glsl";

// After the generated declarations of the lookup's taps and switch.
const char* const kFragmentShaderApiRest = R"glsl(
const float pi = 3.141592653589793238462643383279502884197169;
const float kPI = 3.141592653589793238462643383279502884197169;

// The material's maps at uv, with the level of detail biased by -1, as the lit programs read them. Without
// maps of its own the stand-ins' texels: white, and the flat normal (127, 127, 255).
vec4 ReadMetalnessMap(vec2 uv)
{
    return (uSurfaceMaps != 0) ? texture(sMetalnessTexture, uv, -1.0) : vec4(1.0);
}

vec4 ReadRoughnessMap(vec2 uv)
{
    return (uSurfaceMaps != 0) ? texture(sRoughnessTexture, uv, -1.0) : vec4(1.0);
}

vec4 ReadNormalMap(vec2 uv)
{
    return (uSurfaceMaps != 0) ? texture(sNormalTexture, uv, -1.0) : vec4(127.0 / 255.0, 127.0 / 255.0, 1.0, 1.0);
}

// The ACES filmic curve fit.
vec3 ToneMapAces(vec3 x)
{
    const float a = 2.51;
    const float b = 0.03;
    const float c = 2.43;
    const float d = 0.59;
    const float e = 0.14;
    return clamp((x * (a * x + b)) / (x * (c * x + d) + e), 0.0, 1.0);
}

vec3 tonemap_aces(vec3 x)
{
    return ToneMapAces(x);
}

// Whole powers as products: a software rasteriser takes pow() as a logarithm and an exponential.
float schlick_ior_fresnel(float ior, float LdotH)
{
    float reflectance = (ior - 1.0) / (ior + 1.0);
    float f0 = reflectance * reflectance;
    float x = clamp(1.0 - LdotH, 0.0, 1.0);
    float x2 = x * x;
    return f0 + (1.0 - f0) * (x2 * x2 * x);
}

float schlick_ggx_gsf(float ndl, float ndv, float roughness)
{
    float k = roughness / 2.0;
    return (ndl / (ndl * (1.0 - k) + k)) * (ndv / (ndv * (1.0 - k) + k));
}

float trowbridge_reitz_ndf(float ndh, float roughness)
{
    float r2 = roughness * roughness;
    float t = ndh * ndh * (r2 - 1.0) + 1.0;
    float d = t * t;
    return r2 / (kPI * d);
}

float to_linear(float v) { return pow(v, 2.2); }
vec3 to_linear(vec3 v) { return pow(v, vec3(2.2)); }
vec4 to_linear(vec4 v) { return vec4(to_linear(v.rgb), v.a); }
float to_gamma(float v) { return pow(v, 1.0 / 2.2); }
vec3 to_gamma(vec3 v) { return pow(v, vec3(1.0 / 2.2)); }
vec4 to_gamma(vec4 v) { return vec4(to_gamma(v.rgb), v.a); }

float ToLinear(float v) { return to_linear(v); }
vec3 ToLinear(vec3 v) { return to_linear(v); }
vec4 ToLinear(vec4 v) { return to_linear(v); }
float ToGamma(float v) { return to_gamma(v); }
vec3 ToGamma(vec3 v) { return to_gamma(v); }
vec4 ToGamma(vec4 v) { return to_gamma(v); }

// ToGamma on 0..1 (what a texture of 8 bits per channel reads), to within 0.07 / 255: a polynomial in the
// fourth root, which is smooth at 0 where the curve is not. Two square roots and four multiplications and
// additions cost a software rasteriser a fraction of the logarithm and exponential of a power.
vec3 GammaOfUnit(vec3 linear)
{
    vec3 t = sqrt(sqrt(linear));
    return (((0.114283749 * t - 0.359505628) * t + 1.20437684) * t + 0.0413580817) * t - 0.000252759094;
}

// Exposure, then (outside high dynamic range) tone mapping and gamma; premultiplied by alpha.
vec4 MakeFinalOutputColor(vec3 color, float alpha)
{
    color *= exp2(uCameraWhiteAndExposure.a);
    vec4 result;
    if (!uIsHighDynamicRange)
    {
        vec3 white = ToneMapAces(vec3(1000.0));
        color = ToneMapAces(color / uCameraWhiteAndExposure.rgb) * white;
        result = ToGamma(vec4(color, 1.0));
    }
    else
    {
        result = vec4(color, 1.0);
    }
    return result * alpha;
}

// 1 where lit. Only the first cascade whose coordinates fall inside its map is sampled. The cascade is
// chosen first and its taps taken once: a software rasteriser runs the pixels of a block in step, so taps
// inside the search would be taken for every cascade that any pixel of the block uses.
float SampleShadowMapViewports(in vec4 shadowCoordinates[4])
{
#ifndef SHADOW_LOOKUP_SAMPLES
#define SHADOW_LOOKUP_TAPS
#elif SHADOW_LOOKUP_SAMPLES > 0
#define SHADOW_LOOKUP_TAPS
#endif
#ifndef SHADOW_LOOKUP_TAPS
    // Built for scenes without a shadow map: everything is lit.
    return 1.0;
#else
#ifdef SHADOW_LOOKUP_SPLIT
    // The parts of a split node that no shadow can reach (see the render queue).
    if (uShadowLookupSkipped)
    {
        return 1.0;
    }
#endif
    int cascade = -1;
    vec4 c = vec4(0.0);
    for (int i = 0; i < 4; ++i)
    {
        vec4 candidate = shadowCoordinates[i];
        candidate.z -= uShadowBias[i];
        vec2 t = candidate.xy / candidate.w;
        bool outside = any(greaterThan(t, vec2(1.0 - 0.005))) || any(lessThan(t, vec2(0.005)));
        if (cascade < 0 && !outside)
        {
            cascade = i;
            c = candidate;
        }
    }
    if (cascade < 0)
    {
        return 1.0;
    }
    float x = float(cascade % 2);
    float y = float(cascade / 2);
    mat4 crop = mat4(vec4(0.5, 0.0, 0.0, 0.5 * x), vec4(0.0, 0.5, 0.0, 0.5 * y), vec4(0.0, 0.0, 1.0, 0.0),
                     vec4(0.0, 0.0, 0.0, 1.0));
    vec4 cropped = c * crop;
    float scale = uShadowPoissonScales[cascade];
    float sum = 0.0;
#ifdef SHADOW_LOOKUP_SAMPLES
    // A fixed count: the compiler unrolls the taps, and a software rasteriser runs no loop control per tap.
    const int samples = SHADOW_LOOKUP_SAMPLES;
#else
    int samples = uShadowPoissonSamples;
#endif
    for (int j = 0; j < samples; ++j)
    {
        sum += textureProj(sShadowTexture, cropped + vec4(kPoissonDisk[j], 0.0, 0.0) / scale);
    }
    return sum / float(samples);
#endif
}
)glsl";

// The lookup's taps, in units of its scale.
const float kPoissonDisk[kPoissonDiskTaps][2] = {
    {-0.94201624f, -0.39906216f}, {0.94558609f, -0.76890725f},  {-0.094184101f, -0.92938870f},
    {0.34495938f, 0.29387760f},   {-0.91588581f, 0.45771432f},  {-0.81544232f, -0.87912464f},
    {-0.38277543f, 0.27676845f},  {0.97484398f, 0.75648379f},   {0.44323325f, -0.97511554f},
    {0.53742981f, -0.47373420f},  {-0.26496911f, -0.41893023f}, {0.79197514f, 0.19090188f},
    {-0.24188840f, 0.99706507f},  {-0.81409955f, 0.91437590f},  {0.19984126f, 0.78641367f},
    {0.14383161f, -0.14100790f}};

// A float literal that the compiler reads back as exactly the given float.
std::string GlslFloat(float value)
{
    // The longest output for a finite float, such as "-1.17549435e-38", takes 15 characters and a
    // terminator.
    char text[32];
    // Nine significant digits are enough to tell any two floats apart, so reading the text back
    // gives the same value.
    std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(value));
    std::string literal(text);
    // Whole values print without a point: 1.0f becomes "1", which GLSL would take for an int, so
    // it is made "1.0". A text such as "1e-05" is a float literal already and stays as it is.
    if (std::string::npos == literal.find_first_of(".eE"))
    {
        literal += ".0";
    }
    return literal;
}

// The taps as the lookup reads them, and the switch of the programs that define SHADOW_LOOKUP_SPLIT.
std::string GeneratedLookupDeclarations()
{
    // Both sizes come from the same constant, so the declared array and its constructor cannot
    // disagree.
    std::string text = "\nconst vec2 kPoissonDisk[" + std::to_string(kPoissonDiskTaps) + "] = vec2[" +
                       std::to_string(kPoissonDiskTaps) + "](";
    // The taps keep the table's order. The lookup takes the first so many of them, and
    // GetPoissonDiskReach measures the same ones.
    for (int tap = 0; tap < kPoissonDiskTaps; ++tap)
    {
        text += std::string(0 == tap ? "" : ", ") + "vec2(" + GlslFloat(kPoissonDisk[tap][0]) + ", " +
                GlslFloat(kPoissonDisk[tap][1]) + ")";
    }
    // The lookup's text spells this switch out as uShadowLookupSkipped, so the constant must hold
    // the same name or programs that define SHADOW_LOOKUP_SPLIT will not compile. The declaration
    // has the form that FixSwitchUniforms recognises, so a build can also fix it.
    text += ");\n\n#ifdef SHADOW_LOOKUP_SPLIT\n"
            "// A switch: set where the render queue draws parts of a node that no shadow can reach.\n"
            "uniform bool " +
            std::string(kShadowLookupSkippedSwitch) + ";\n#endif\n";
    return text;
}

// Must equal the line in kFragmentShaderApi character for character. It tells that a fragment text
// includes the API, and it marks the place where a fixed sample count is defined. Being a GLSL
// comment, it has no effect in a program that keeps the uniform.
const char* const kSampleCountLine =
    "// The shadow lookup takes its sample count from the uniform unless a build fixes it on this line.";
// Must be kept equal to the name of the function defined in kFragmentShaderApiRest.
const char* const kLookupName = "SampleShadowMapViewports";

} // namespace

// True when the text includes the fragment API and calls the shadow lookup somewhere. Ask before
// FixShadowLookupSamples has run: that replaces the marker line, and the answer would then be
// false for any text that held it once.
bool UsesShadowLookup(const std::string& fragmentText)
{
    // The marker is itself a comment, so it is searched in the text as given, before comments are
    // blanked.
    if (std::string::npos == fragmentText.find(kSampleCountLine))
    {
        return false;
    }
    // A call is the name followed by "(" (any spacing between) that is not the definition, whose return type
    // comes before it; comments naming the lookup are no calls.
    const std::string blanked = BlankComments(fragmentText);
    // Tokens are positions in the blanked text, so the comparisons below must be given that same
    // string.
    const std::vector<ShaderToken> tokens = SplitShaderTokens(blanked);
    // Starting at 1 and ending one token early keeps both neighbours in range. Writing at + 1 <
    // size, not at < size - 1, avoids the unsigned wrap for an empty list.
    for (size_t at = 1; at + 1 < tokens.size(); ++at)
    {
        // For example, "lit = SampleShadowMapViewports (c)" counts, while "float
        // SampleShadowMapViewports(in vec4 ..." is the API's own definition, which every text that
        // includes the API holds.
        if (TokenIs(blanked, tokens[at], kLookupName) && TokenIs(blanked, tokens[at + 1], "(") &&
            !TokenIs(blanked, tokens[at - 1], "float"))
        {
            return true;
        }
    }
    return false;
}

// Returns the text with the sample count fixed at compile time. With 16 the marker becomes
// "#define SHADOW_LOOKUP_SAMPLES 16" and the tap loop gets a constant bound; with 0
// SHADOW_LOOKUP_TAPS stays undefined and the lookup is just "return 1.0". The count must not
// exceed kPoissonDiskTaps, since the loop indexes the tap table with it. A text without the marker
// comes back unchanged.
std::string FixShadowLookupSamples(const std::string& fragmentText, int samples)
{
    std::string text = fragmentText;
    // The marker stands at the head of the API, ahead of the lookup, so the define is in force
    // when the lookup's preprocessor tests are reached.
    const size_t line = text.find(kSampleCountLine);
    if (std::string::npos != line)
    {
        // One line for one: compiler messages keep their line numbers.
        text.replace(line, std::char_traits<char>::length(kSampleCountLine),
                     "#define SHADOW_LOOKUP_SAMPLES " + std::to_string(samples));
    }
    return text;
}

const std::string& GetVertexShaderApiText()
{
    // Built at the first call and kept, so the returned reference stays good and later calls copy
    // nothing.
    static const std::string text(kVertexShaderApi);
    return text;
}

const std::string& GetFragmentShaderApiText()
{
    // The order is fixed: GLSL needs a name declared before its use, and the lookup in the last
    // part uses both the tap table and the switch. That lookup finds a cascade's quarter of the
    // atlas from its index: cascade 3 gives x = 1 and y = 1, so its coordinates 0..1 become 0.5..1
    // on both axes, while cascade 1 gives x = 1 and y = 0, the quarter beside cascade 0.
    static const std::string text(kFragmentShaderApi + GeneratedLookupDeclarations() +
                                  kFragmentShaderApiRest);
    return text;
}

// The largest distance from the centre among the first samples taps, in the table's units; the
// lookup divides the taps by the cascade's scale, so a distance in the shadow map needs the same
// division. One tap gives about 1.023 and two give about 1.219. A count of 0 or less gives 0.
float GetPoissonDiskReach(int samples)
{
    // Must come before the loop, which would read past the table. No finite distance can be stated
    // for taps that the table does not hold.
    if (samples > kPoissonDiskTaps)
    {
        return INFINITY;
    }
    float reach = 0.0f;
    for (int tap = 0; tap < samples; ++tap)
    {
        reach = std::max(reach, std::hypot(kPoissonDisk[tap][0], kPoissonDisk[tap][1]));
    }
    return reach;
}

} // namespace gvnImplementation
