#version 150
// World high detail: the engine's lighting model (sun with cascaded shadows, image-based environment light)
// on colour-graded surface colours, with distance haze and the fade around the player's car.
#include "gvn_shader_api.frag"
#include "data/shaders/world_common_gl3_2.frag"

in vec4 surfaceColor;
in vec2 surfaceUV;
in mat3 viewFrame;
in mat3 worldFrame;
in vec3 viewSun;
in vec3 toCamera;
in mat3 viewToWorld;
in vec3 worldPosition;
in vec3 cameraPosition;
in vec4 shadowCoordinates[4];

out vec4 finalFragColor;
out vec4 finalAmbientColor;

vec3 MappedNormal(mat3 frame, vec3 mapNormal)
{
    vec3 n = normalize(frame[2]);
    return normalize(mix(n, normalize(frame * mapNormal), uNormalStrength));
}

void main()
{
    if (IsFadedOut(worldPosition, cameraPosition))
    {
        discard;
    }
    vec3 mapNormal = normalize(ReadNormalMap(surfaceUV).rgb * 2.0 - 1.0);
    vec3 N = MappedNormal(viewFrame, mapNormal);
    vec3 worldNormal = MappedNormal(worldFrame, mapNormal);
    // A surface turned away from the sun is in its own shadow. The map cannot say so: it holds such faces
    // themselves, and one nearly edge-on to the sun reads lit and shadowed texel by texel. The same soft step of
    // the sun's angle as the low-detail program keeps both programs' tones.
    float facingSun = smoothstep(0.0, 0.1, dot(normalize(viewFrame[2]), normalize(viewSun)));
    float s = min(SampleShadowMapViewports(shadowCoordinates), facingSun);
    vec4 A = surfaceColor * uMaterialColor * texture(sAlbedoTexture, surfaceUV, -1.0);
    A.rgb = GradeColorIfPresent(A.rgb);
    vec3 V = normalize(toCamera);
    float ndv = max(0.05, dot(N, V));
    float m = ToLinear(ReadMetalnessMap(surfaceUV).g) * uMetalness;
    float r = ToLinear(ReadRoughnessMap(surfaceUV).r) * uRoughness * 0.95;
    float F = schlick_ior_fresnel(1.45 + 2.0 * m, ndv);

    vec3 radiance;
    vec3 irradiance;
    SampleEnvironment(reflect(-V, N) * viewToWorld, worldNormal, m, r, ndv, radiance, irradiance);
    vec3 specularBase = radiance * mix(vec3(1.0), A.rgb, mix(0.5, 1.0 + 0.75 * s, m));

    vec3 L = viewSun;
    float ndl = max(0.0, dot(N, L));
    float ndh = max(0.0, dot(N, normalize(V + L)));
    vec3 diffuse = mix(A.rgb * A.rgb * (1.0 - m), A.rgb, m) * pow(ndl, 1.0 - r) * (1.0 - 0.75 * m);
    vec3 specular = (specularBase + 0.25 * m) * trowbridge_reitz_ndf(ndh, r);
    vec3 direct = 1.5 * uSunLightColor.rgb * (diffuse + specular) * s;

    irradiance *= mix(0.5 * s + 0.5, s, m);
    vec3 environmentDiffuse = A.rgb * irradiance * (1.0 - F);
    vec3 indirect = F * mix(radiance, specularBase, ndv) * (0.25 * s + 0.75);
    if (!uIsAmbientOcclusionEnabled)
    {
        indirect += environmentDiffuse;
    }

    vec3 lit = max(direct + indirect, 0.0);
    lit = mix(lit, uAmbientLightColor.rgb, HazeAmount(length(toCamera)));
    finalFragColor = MakeFinalOutputColor(lit, A.a);
    finalAmbientColor = vec4(max(environmentDiffuse, 0.0) * exp2(uCameraWhiteAndExposure.a), 1.0) * A.a;
    if (finalFragColor.a < 0.25)
    {
        discard;
    }
}
