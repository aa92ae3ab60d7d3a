/*
 * Checks how uniform values travel from the shader manager's setters, through a per-shader table
 * that caches them and queues changes, to the linked GL program. The fixture makes one small tint
 * shader and keeps its handle and table, which the tests share. Setting a value only alters the
 * table; binding the shader and then committing uploads it, so results are read back from GL or
 * from a drawn pixel after that. Misuse and forgotten uniforms are checked by comparing the
 * recorded report messages.
 */
#include "gvn/graphics/gvn_shader_manager.h"
#include "support/report_recorder.h"
#include "support/shader_drawing.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <limits>

namespace
{

using Galvanor::Graphics::ShaderHandle;
using gvnImplementation::ShaderUniformTable;
using gvnImplementation::UniformObject;
using VantorraTest::ReportRecorder;

// The output is the product of both uniforms, so one drawn pixel shows whether both reached the
// program.
const char* const kTintFragment = R"glsl(#version 150
uniform vec4 uMaterialColor;
uniform float uBrightness;
out vec4 finalFragColor;
void main() { finalFragColor = uMaterialColor * uBrightness; }
)glsl";

class ShaderUniformsTest : public VantorraTest::ShaderDrawingTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the manager and shader creation used below
        // come from that fixture.
        VantorraTest::ShaderDrawingTest::SetUp();
        mShader = MakeShader(kTintFragment);
        mTable = Manager().GetUniformTable(mShader);
        // A fatal failure here makes GoogleTest skip the test body, so the tests can use mTable
        // without a null check.
        ASSERT_NE(nullptr, mTable);
    }

    std::vector<float> ProgramValue(const char* name, int count)
    {
        // GL writes as many floats as the uniform has, whatever count says. Sixteen leaves room
        // for a 4x4 matrix, and the resize then trims the result for comparison; count should
        // therefore match the uniform's own size.
        std::vector<float> values(16, 0.0f);
        glGetUniformfv(Manager().GetShaderProgram(mShader),
                       glGetUniformLocation(Manager().GetShaderProgram(mShader), name), values.data());
        values.resize(static_cast<size_t>(count));
        return values;
    }

    ShaderHandle mShader;
    // Borrowed from the manager; the fixture never frees it.
    ShaderUniformTable* mTable = nullptr;
};

TEST_F(ShaderUniformsTest, OnlyChangedValuesAreQueuedAndTheLastOneIsUploaded)
{
    Manager().SetShaderUniformVector4(mShader, "uMaterialColor", 1, 1, 1, 1);
    Manager().SetShaderUniformVector4(mShader, "uMaterialColor", 1, 1, 1, 1);
    Manager().SetShaderUniformFloat(mShader, "uBrightness", 0.5f);
    // Three sets but two names: the repeated colour adds nothing to the queue.
    EXPECT_EQ(2u, mTable->GetDirtyCount());
    Manager().BindShader(mShader);
    Manager().CommitUniforms();
    EXPECT_EQ(0u, mTable->GetDirtyCount());
    EXPECT_EQ((std::vector<float>{1, 1, 1, 1}), ProgramValue("uMaterialColor", 4));

    // The commit emptied the queue but the table still remembers the value, so setting it again
    // queues nothing.
    Manager().SetShaderUniformVector4(mShader, "uMaterialColor", 1, 1, 1, 1);
    EXPECT_EQ(0u, mTable->GetDirtyCount());
    Manager().SetShaderUniformVector4(mShader, "uMaterialColor", 0, 0, 1, 1);
    Manager().SetShaderUniformVector4(mShader, "uMaterialColor", 0.25f, 0.5f, 0.75f, 1);
    EXPECT_EQ(1u, mTable->GetDirtyCount());
    Manager().CommitUniforms();
    EXPECT_EQ((std::vector<float>{0.25f, 0.5f, 0.75f, 1}), ProgramValue("uMaterialColor", 4));
    VantorraTest::FillRectangle3D(0, 0, 10, 10);
    // Brightness is still 0.5 from the first commit, so red is 0.25 * 0.5 * 255 = 31.9, which
    // rounds to 32; green and blue give 64 and 96 the same way.
    EXPECT_TRUE(VantorraTest::PixelIs(Context(), 5, 5, 32, 64, 96));

    // NaN never equals itself, so it is queued at every set.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Manager().SetShaderUniformFloat(mShader, "uBrightness", nan);
    // Empties the queue, so the count of 1 below can only come from the second NaN.
    Manager().CommitUniforms();
    Manager().SetShaderUniformFloat(mShader, "uBrightness", nan);
    EXPECT_EQ(1u, mTable->GetDirtyCount());
}

TEST_F(ShaderUniformsTest, NamesTheProgramLacksAreCachedButNeverUploaded)
{
    ReportRecorder recorder;
    Manager().SetShaderUniformFloat(mShader, "uNotInTheProgram", 3.0f);
    const UniformObject* object = mTable->Find("uNotInTheProgram");
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(-1, object->GetLocation());

    // Every live shader gets the value, whether its program uses the name or not.
    const ShaderHandle other =
        MakeShader("#version 150\nout vec4 finalFragColor;\nvoid main() { finalFragColor = vec4(1.0); }\n");
    const float white[4] = {1, 1, 1, 1};
    Manager().SetShaderUniform("uMaterialColor", white, 4);
    ASSERT_NE(nullptr, Manager().GetUniformTable(other)->Find("uMaterialColor"));
    EXPECT_EQ(-1, Manager().GetUniformTable(other)->Find("uMaterialColor")->GetLocation());
    EXPECT_NE(-1, mTable->Find("uMaterialColor")->GetLocation());
    Manager().SetShaderUniform("uBrightness", 1.0f);
    // The streamed front() is evaluated only when the expectation fails, which means the list is
    // not empty.
    EXPECT_TRUE(recorder.Messages().empty()) << recorder.Messages().front();
}

TEST_F(ShaderUniformsTest, KindMismatchesAndUnsupportedFormsAreReported)
{
    // The first set fixes each entry's kind, one float and one integer, before the recorder
    // starts. The calls below then swap the kinds to get one mismatch in each direction.
    Manager().SetShaderUniformFloat(mShader, "uBrightness", 1.0f);
    Manager().SetShaderUniform(mShader, "uSamplerUnit", 2);
    const float sixteen[16] = {};
    ReportRecorder recorder;
    Manager().SetShaderUniform(mShader, "uBrightness", 1);
    Manager().SetShaderUniformFloat(mShader, "uSamplerUnit", 1.0f);
    // Sixteen values are the limit: a count of 17 is reported and leaves no entry behind.
    Manager().SetShaderUniformFloats(mShader, "uTooLong", sixteen, 17);
    // Unlike the rejected calls above, this one is reported and still stores its 16 floats.
    Manager().SetShaderUniformMatrix(mShader, "uMatrix", sixteen, false);
    const std::vector<std::string> expected = {
        "gvnInternalError: Expected size match with uniform values.",
        "gvnInternalError: Expected size match with uniform values.",
        "gvnInternalError: Unexpected size, will cause buffer-overrun.",
        "This is not longer supported, so, whoops.",
    };
    EXPECT_EQ(expected, recorder.Messages());
    EXPECT_EQ(1u, mTable->Find("uBrightness")->GetCount());
    EXPECT_EQ(nullptr, mTable->Find("uTooLong"));
    EXPECT_EQ(16u, mTable->Find("uMatrix")->GetCount());
}

TEST_F(ShaderUniformsTest, ActiveUniformsNeverSetByCodeAreReportedOnTheFirstContextOnly)
{
    const ShaderHandle shader = MakeShader(R"glsl(#version 150
struct Light { vec4 colour; };
uniform Light uLight;
uniform vec4 uSamples[4];
uniform vec4 uAlpha;
uniform float uBeta;
out vec4 finalFragColor;
void main() { finalFragColor = uLight.colour + uSamples[1] + uAlpha * uBeta; }
)glsl");
    // SetUp already made a shader, so this second one has 1 in its file names; the report joins
    // both paths without a separator.
    const std::string description = std::string(mFiles.Path("shader1.vert")) + mFiles.Path("shader1.frag");
    ASSERT_EQ(1u, Manager().GetGraphicsContextCount());
    {
        ReportRecorder recorder;
        Manager().BindShader(shader);
        Manager().CommitUniforms();
        // Structure members, arrays and the renderer's own matrix are not asked for; the rest in name order.
        const std::vector<std::string> expected = {
            "gvnError: Expected uniform \"uAlpha\" to be initialized by code and it is not. " + description,
            "gvnError: Expected uniform \"uBeta\" to be initialized by code and it is not. " + description,
        };
        EXPECT_EQ(expected, recorder.Messages());
    }
    // Any element of an array is found under the array's first element; no report.
    Manager().SetShaderUniformVector4(shader, "uSamples[1]", 0, 0, 0, 0);
    // With uLight at GL's initial zero and uSamples[1] set to zero, the output is uAlpha * 1.0,
    // the pure red tested at the end.
    Manager().SetShaderUniformVector4(shader, "uAlpha", 1, 0, 0, 1);
    Manager().SetShaderUniformFloat(shader, "uBeta", 1.0f);
    Manager().CommitUniforms();

    // A re-link forgets what code had set, so the check is off from the second context on.
    Manager().DestroyGraphicsContext();
    Manager().CreateGraphicsContext();
    // Neither of its uniforms is ever set, which would be reported on the first context.
    const ShaderHandle unset = MakeShader(kTintFragment);
    Manager().BindShader(unset);
    Manager().CommitUniforms();
    Manager().BindShader(shader);
    Manager().CommitUniforms();
    // The values set before the new context reached the new program.
    VantorraTest::FillRectangle3D(0, 0, 10, 10);
    EXPECT_TRUE(VantorraTest::PixelIs(Context(), 5, 5, 255, 0, 0));
}

} // namespace
