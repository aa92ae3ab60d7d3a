/*
 * Checks the expansion of #include directives in shader texts, character by character.
 * ProcessIncludes replaces a directive by a #line marker, the included text and a second marker
 * that returns to the including text's own numbering; LoadIncludeText supplies the text, either
 * built in or from disk. The tests write the included files to a scratch folder and compare whole
 * expanded strings, so each marker, number and newline counts.
 */
#include "gvn/graphics/gvn_shader_includes.h"
#include "support/log_capture.h"
#include "support/report_recorder.h"

#include <fstream>
#include <gtest/gtest.h>

namespace
{

using gvnImplementation::CountLines;
using gvnImplementation::GetFragmentShaderApiText;
using gvnImplementation::GetVertexShaderApiText;
using gvnImplementation::LoadIncludeText;
using gvnImplementation::ProcessIncludes;

class ShaderIncludesTest : public ::testing::Test
{
protected:
    std::string WriteFile(const std::string& name, const std::string& text)
    {
        const std::string path = mFolder.File(name);
        // Binary mode keeps "\n" as one byte on every platform, which the exact comparisons rely
        // on.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    VantorraTest::ScratchFolder mFolder;
};

// A directive is exactly "#include", one space and a quote; spacing, case and bracket variants are
// left for the compiler to judge.
TEST_F(ShaderIncludesTest, TextsWithoutAnExactDirectiveComeBackUnchanged)
{
    const char* const unchanged[] = {
        "",
        "#include",
        "#version 150\nvoid main() {}\n",
        "#include  \"two_spaces.glsl\"\n",
        "#include <angle_brackets.glsl>\n",
        "#Include \"capital.glsl\"\n",
    };
    for (const char* text : unchanged)
    {
        EXPECT_EQ(text, ProcessIncludes(text)) << text;
    }
}

TEST_F(ShaderIncludesTest, OneDirectiveIsFramedByLineMarkersOfTheSourcesVersion)
{
    // Before GLSL 3.30 the line after "#line n" is numbered n + 1, from 3.30 on n.
    const std::string path = WriteFile("common.glsl", "float Half(float x) { return x * 0.5; }\n");
    const std::string body = "// helpers\n#include \"" + path + "\"\nvoid main() {}\n";
    EXPECT_EQ("#version 150\n// helpers\n#line 0 1\nfloat Half(float x) { return x * 0.5; }\n#line 2 1\n\n"
              "void main() {}\n",
              ProcessIncludes("#version 150\n" + body));
    EXPECT_EQ(
        "#version 330 core\n// helpers\n#line 1 1\nfloat Half(float x) { return x * 0.5; }\n#line 3 1\n\n"
        "void main() {}\n",
        ProcessIncludes("#version 330 core\n" + body));
}

TEST_F(ShaderIncludesTest, LaterDirectivesCarryTheIncludingTextsOwnLineNumbers)
{
    const std::string first = WriteFile("first.glsl", "// one\n// two\n// three\n");
    const std::string second = WriteFile("second.glsl", "// four\n");
    const std::string source = "#version 150\n#include \"" + first + "\"\nint between;\n#include \"" +
                               second + "\"\nvoid main() {}\n";
    // The directives stand on lines 2 and 4, whatever the first one inserted.
    EXPECT_EQ("#version 150\n#line 0 1\n// one\n// two\n// three\n#line 1 1\n\nint between;\n"
              "#line 0 1\n// four\n#line 3 2\n\nvoid main() {}\n",
              ProcessIncludes(source));
}

TEST_F(ShaderIncludesTest, IncludedTextsAreNotScannedAgainAndGetTheirLastNewline)
{
    const std::string inner = WriteFile("inner.glsl", "int inner;\n");
    const std::string outer = WriteFile("outer.glsl", "#include \"" + inner + "\"\nint outer;");
    const std::string expanded = ProcessIncludes("#include \"" + outer + "\" // tail\n");
    // The inner directive stays as plain text. "int outer;" gets the newline it lacked, since the
    // marker after it has to start a line of its own. What followed the closing quote comes after
    // that marker.
    EXPECT_EQ("#line 0 1\n#include \"" + inner + "\"\nint outer;\n#line 0 1\n // tail\n", expanded);
}

TEST_F(ShaderIncludesTest, DirectivesInCommentsAndMissingFilesExpandAllTheSame)
{
    const std::string expanded =
        ProcessIncludes("// #include \"" + mFolder.File("missing.glsl") + "\"\nint x;\n");
    // An unreadable file expands to nothing, without even a newline, so the two markers follow
    // each other directly.
    EXPECT_EQ("// #line 0 1\n#line 0 1\n\nint x;\n", expanded);
}

TEST_F(ShaderIncludesTest, ApiNamesAnywhereInANameSelectTheBuiltInTexts)
{
    // The name is searched for the API file names before any path matters, so folders that do not
    // exist and longer names still give the built-in text.
    EXPECT_EQ(GetVertexShaderApiText(), LoadIncludeText("gvn_shader_api.vert"));
    EXPECT_EQ(GetFragmentShaderApiText(), LoadIncludeText("data/shaders/gvn_shader_api.frag"));
    EXPECT_EQ(GetFragmentShaderApiText(), LoadIncludeText("/no/such/folder/my_gvn_shader_api.frag.glsl"));
    EXPECT_EQ("\n", GetVertexShaderApiText().substr(0, 1));
    EXPECT_EQ("\n\n", GetFragmentShaderApiText().substr(0, 2));
    EXPECT_EQ(std::string(), LoadIncludeText(mFolder.File("absent.glsl")));
}

TEST_F(ShaderIncludesTest, TheNameRunsToTheNextQuoteOrIsReported)
{
    // An empty name cannot be: its closing quote is looked for after its first character, so here the
    // name is "\"x.glsl", which no file has.
    EXPECT_EQ("#line 0 1\n#line 0 1\n tail\n", ProcessIncludes("#include \"\"x.glsl\" tail\n"));
    // No further quote follows up to the end of the text, so the name has no end and the error is
    // reported.
    EXPECT_EQ("Could not #include from the shader, no end quote found.",
              VantorraTest::FirstReportOf([] { ProcessIncludes("#include \"never_closed.glsl\n"); }));
}

TEST(ShaderIncludesCountTest, CountsNewlineCharacters)
{
    EXPECT_EQ(0u, CountLines(""));
    EXPECT_EQ(0u, CountLines("no newline"));
    // "\r\n" counts once, by its "\n".
    EXPECT_EQ(3u, CountLines("a\n\nb\r\n"));
}

} // namespace
