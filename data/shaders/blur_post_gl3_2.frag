#version 150
// Blur post-process: one direction of a separable nine-tap Gaussian. uDirection is the step between taps in
// texels of the picture being read, (2, 0) across and (0, 2) down.

uniform sampler2D sAlbedoTexture;
uniform vec2 uDirection;

in vec2 screenUV;

out vec4 finalFragColor;

const float kWeights[5] = float[5](0.2270270270, 0.1945945946, 0.1216216216, 0.0540540541, 0.0162162162);

void main()
{
    vec2 step = uDirection / vec2(textureSize(sAlbedoTexture, 0));
    vec4 sum = texture(sAlbedoTexture, screenUV) * kWeights[0];
    for (int i = 1; i < 5; ++i)
    {
        vec2 offset = step * float(i);
        sum += texture(sAlbedoTexture, screenUV + offset) * kWeights[i];
        sum += texture(sAlbedoTexture, screenUV - offset) * kWeights[i];
    }
    finalFragColor = sum;
}
