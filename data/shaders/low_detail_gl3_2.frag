#version 150
// World low detail: colour-graded albedo lit by the sun (a soft step of its angle stands in for shadows) and
// the environment's average light, with distance haze and the fade around the player's car.
#include "gvn_shader_api.frag"
#include "data/shaders/world_common_gl3_2.frag"

in vec4 surfaceColor;
in vec2 surfaceUV;
in vec3 viewNormal;
in vec3 worldNormal;
in vec3 viewSun;
in vec3 toCamera;
in vec3 worldPosition;
in vec3 cameraPosition;
in mat3 viewToWorld;

out vec4 finalFragColor;
// The surface carries its own ambient light: nothing for the occlusion pass to add on top.
out vec4 finalAmbientColor;

void main()
{
    if (IsFadedOut(worldPosition, cameraPosition))
    {
        discard;
    }
    vec3 N = normalize(viewNormal);
    vec3 V = normalize(toCamera);
    vec4 A = surfaceColor * uMaterialColor * texture(sAlbedoTexture, surfaceUV, -1.0);
    A.rgb = GradeColorIfPresent(A.rgb);
    float m = ToLinear(ReadMetalnessMap(surfaceUV).g) * uMetalness;
    float r = ToLinear(ReadRoughnessMap(surfaceUV).r) * uRoughness * 0.95;
    float ndv = max(0.05, dot(N, V));
    float F = schlick_ior_fresnel(1.45 + 2.0 * m, ndv);

    vec3 L = normalize(viewSun);
    float ndl = max(0.0, dot(N, L));
    float s = smoothstep(0.0, 0.1, ndl);
    float ndh = max(0.0, dot(N, normalize(V + L)));

    // The high-detail lighting without maps and shadows, so turning shadows off keeps the picture's tones.
    vec3 radiance;
    vec3 irradiance;
    SampleEnvironment(reflect(-V, N) * viewToWorld, normalize(worldNormal), m, r, ndv, radiance, irradiance);
    vec3 specularBase = radiance * mix(vec3(1.0), A.rgb, mix(0.5, 1.0 + 0.75 * s, m));

    vec3 diffuse = mix(A.rgb * A.rgb * (1.0 - m), A.rgb, m) * pow(ndl, 1.0 - r) * (1.0 - 0.75 * m);
    vec3 specular = (specularBase + 0.25 * m) * trowbridge_reitz_ndf(ndh, r);
    vec3 direct = 1.5 * uSunLightColor.rgb * (diffuse + specular) * s;
    irradiance *= mix(0.5 * s + 0.5, s, m);
    vec3 indirect = A.rgb * irradiance * (1.0 - F) + F * mix(radiance, specularBase, ndv) * (0.25 * s + 0.75);

    vec3 lit = mix(max(direct + indirect, 0.0), uAmbientLightColor.rgb, HazeAmount(length(toCamera)));
    finalFragColor = MakeFinalOutputColor(lit, A.a);
    finalAmbientColor = vec4(0.0);
    if (finalFragColor.a < 0.25)
    {
        discard;
    }
}
