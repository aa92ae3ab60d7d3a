// Shared by the world's lit programs: the colour grade through the colour table, the environment's light,
// distance haze and the screen-door fade of surfaces between the camera and the player's car.

// 16 slices of 16 x 16 side by side: texel (blue x 16 + red, green) holds the graded (red, green, blue) / 15.
uniform sampler2D sColorTableTexture;
uniform float uNearPlane;
uniform float uFarPlane;
uniform vec3 uPlayerPositionWS;
uniform int uFrameCounterBeat;
uniform int uUseOcclusionFade;
// 1 where the scene binds its colour table; 0 where it may not, and the table is probed for.
uniform int uColorTableBound;

// The table's grade of a colour in 0..1, blended between the two nearest blue slices. Read from the full-size
// table only: where neighbouring pixels fall into different slices (a blue on a slice's edge, varied by the
// interpolation), the lookup jumps by a slice, and a level picked from that jump would blur the whole table.
vec3 GradeColor(vec3 color)
{
    vec3 c = clamp(color, 0.0, 1.0) * 15.0;
    float lowerSlice = floor(c.b);
    float upperSlice = min(lowerSlice + 1.0, 15.0);
    vec2 texel = vec2(1.0 / 256.0, 1.0 / 16.0);
    vec2 inSlice = vec2(c.r + 0.5, c.g + 0.5) * texel;
    vec3 lower = textureLod(sColorTableTexture, inSlice + vec2(lowerSlice * 16.0 * texel.x, 0.0), 0.0).rgb;
    vec3 upper = textureLod(sColorTableTexture, inSlice + vec2(upperSlice * 16.0 * texel.x, 0.0), 0.0).rgb;
    return mix(lower, upper, c.b - lowerSlice);
}

// A table that was never bound reads black; the colour is then left as it is.
vec3 GradeColorIfPresent(vec3 color)
{
    if (1 == uColorTableBound)
    {
        return GradeColor(color);
    }
    vec3 probe = texture(sColorTableTexture, vec2(255.5 / 256.0, 15.5 / 16.0)).rgb;
    return probe.r + probe.g + probe.b > 0.0 ? GradeColor(color) : color;
}

// The environment cube's reflected light (blurrier for rough surfaces seen head-on) and its average light.
void SampleEnvironment(vec3 worldReflection, vec3 worldNormal, float metalness, float roughness, float ndv,
                       out vec3 radiance, out vec3 irradiance)
{
    ivec2 size = textureSize(sEnvironmentCubeTexture, 0);
    float mipMax = floor(log2(float(max(min(size.x, size.y), 1))));
    float spread = mix(0.05, roughness, ndv);
    float k = mix(0.25, 0.5, metalness);
    radiance = k * 1.25 * GammaOfUnit(textureLod(sEnvironmentCubeTexture, worldReflection, 0.5 + mipMax * spread * spread).rgb);
    irradiance = k * GammaOfUnit(textureLod(sEnvironmentCubeTexture, worldNormal, mipMax).rgb);
}

// 0 near the camera, rising to 0.35 at the far plane.
float HazeAmount(float viewDistance)
{
    float range = max(uFarPlane - uNearPlane, 1e-3);
    float t = clamp((viewDistance - uNearPlane) / range, 0.0, 1.0);
    return 0.35 * t * t;
}

// True for fragments to leave out so the car shows through what stands before it: inside a narrow cone from
// the camera to the car and nearer than the car, every other pixel of a 2 x 2 pattern that turns each frame.
bool IsFadedOut(vec3 worldPosition, vec3 cameraPosition)
{
    if (1 != uUseOcclusionFade)
    {
        return false;
    }
    vec3 toPlayer = uPlayerPositionWS - cameraPosition;
    vec3 toFragment = worldPosition - cameraPosition;
    float playerDistance = length(toPlayer);
    float fragmentDistance = length(toFragment);
    if (playerDistance < 1e-3 || fragmentDistance > playerDistance - 1.0)
    {
        return false;
    }
    float alignment = dot(toPlayer / playerDistance, toFragment / max(fragmentDistance, 1e-3));
    if (alignment < 0.995)
    {
        return false;
    }
    ivec2 cell = ivec2(gl_FragCoord.xy) % 2;
    int pattern = cell.x + 2 * cell.y;
    return pattern == uFrameCounterBeat || pattern == (uFrameCounterBeat + 2) % 4;
}
