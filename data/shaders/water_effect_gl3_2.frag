#version 150
// Water: deep and shallow blues mixed by the view angle, the sky's reflection by Fresnel, a sun highlight
// that shadows cut off, and a share of the material's texture.
#include "gvn_shader_api.frag"

uniform vec4 uWaterSettings;

in vec3 worldPosition;
in vec3 worldNormal;
in vec3 toCameraWorld;
in vec2 surfaceUV;
in vec4 shadowCoordinates[4];

out vec4 finalFragColor;
out vec4 finalAmbientColor;

const vec3 kDeep = vec3(0.02, 0.12, 0.22);
const vec3 kShallow = vec3(0.05, 0.38, 0.46);

void main()
{
    vec3 N = normalize(worldNormal);
    vec3 V = normalize(toCameraWorld);
    vec3 L = normalize(uSunLightDirection.xyz);
    float ndv = max(dot(N, V), 0.0);
    float shadow = SampleShadowMapViewports(shadowCoordinates);

    float clarity = clamp(uWaterSettings.z, 0.0, 1.0);
    vec3 body = mix(kDeep, kShallow, pow(ndv, 2.0) * clarity);
    vec3 texel = texture(sAlbedoTexture, surfaceUV * 8.0).rgb * uMaterialColor.rgb;
    body = mix(body, body * texel * 2.0, clamp(uWaterSettings.w, 0.0, 1.0));
    body *= uAmbientLightColor.rgb * 0.6 + uSunLightColor.rgb * max(dot(N, L), 0.0) * shadow * 0.6;

    ivec2 size = textureSize(sEnvironmentCubeTexture, 0);
    float mipMax = floor(log2(float(max(min(size.x, size.y), 1))));
    vec3 reflection = ToGamma(textureLod(sEnvironmentCubeTexture, reflect(-V, N), 0.5 + mipMax * 0.1).rgb);
    float fresnel = schlick_ior_fresnel(1.33, ndv);

    vec3 H = normalize(V + L);
    float highlight = pow(max(dot(N, H), 0.0), 180.0) * 4.0 * shadow;

    vec3 color = mix(body, reflection, fresnel) + uSunLightColor.rgb * highlight;
    finalFragColor = MakeFinalOutputColor(max(color, 0.0), 1.0);
    finalAmbientColor = vec4(0.0);
}
