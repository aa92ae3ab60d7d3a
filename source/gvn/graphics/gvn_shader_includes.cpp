#include "gvn/graphics/gvn_shader_includes.h"

#include "moravel/core/mv_binary_file_contents.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_error_report.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace gvnImplementation
{
namespace
{

const std::string kDirective = "#include \"";

// Before GLSL 3.30 (and outside GLSL ES) "#line n" numbers the line after it n + 1, from 3.30 on n, as in
// C. A text without a version is GLSL 1.10.
bool NumbersFromTheNextLine(const std::string& source)
{
    const size_t found = source.find("#version");
    if (std::string::npos == found)
    {
        return true;
    }
    const char* start = source.c_str() + found + 8;
    char* end = nullptr;
    const long version = std::strtol(start, &end, 10);
    const bool openGLES = 0 == std::string(end, std::min<size_t>(3, std::strlen(end))).compare(" es");
    return version < 330 && version != 100 && !openGLES;
}

// A directive after which the next line carries the given number.
void AppendLineDirective(std::string& output, size_t nextLine, size_t sourceNumber,
                         bool numbersFromTheNextLine)
{
    output += "#line ";
    output += std::to_string(numbersFromTheNextLine ? nextLine - 1 : nextLine);
    output += ' ';
    output += std::to_string(sourceNumber);
    output += '\n';
}

} // namespace

size_t CountLines(const std::string& text)
{
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

std::string LoadIncludeText(const std::string& name)
{
    if (std::string::npos != name.find("gvn_shader_api.vert"))
    {
        return GetVertexShaderApiText();
    }
    if (std::string::npos != name.find("gvn_shader_api.frag"))
    {
        return GetFragmentShaderApiText();
    }
    return Moravel::Core::ReadFileContents(name, false);
}

std::string ProcessIncludes(const std::string& source)
{
    size_t directive = source.find(kDirective);
    if (source.size() < kDirective.size() || std::string::npos == directive)
    {
        return source;
    }
    std::string output;
    size_t copyPosition = 0;
    size_t sourceNumber = 1;
    // Newlines of the including text before the current directive, counted once from the start.
    size_t linesBefore = 0;
    const bool numbersFromTheNextLine = NumbersFromTheNextLine(source);
    while (std::string::npos != directive)
    {
        const size_t nameStart = directive + kDirective.size();
        // The name has at least one character: its closing quote is looked for after its first one.
        const size_t nameEnd = source.find('"', nameStart + 1);
        if (std::string::npos == nameEnd)
        {
            Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                              "Could not #include from the shader, no end quote found.");
            break;
        }
        const std::string name = source.substr(nameStart, nameEnd - nameStart);
        Moravel::Core::LogInternal(3, "Including a shader: \"%s\"", name.c_str());
        linesBefore += CountLines(source.substr(copyPosition, directive - copyPosition));
        output.append(source, copyPosition, directive - copyPosition);
        AppendLineDirective(output, 1, 1, numbersFromTheNextLine);
        const std::string included = LoadIncludeText(name);
        output += included;
        // A last line without its newline would swallow the directive that follows.
        if (!included.empty() && '\n' != included.back())
        {
            output += '\n';
        }
        // Numbered by the including text's own lines, whatever earlier includes inserted.
        AppendLineDirective(output, linesBefore + 1, sourceNumber, numbersFromTheNextLine);
        linesBefore += CountLines(source.substr(directive, nameEnd + 1 - directive));
        copyPosition = nameEnd + 1;
        ++sourceNumber;
        directive = source.find(kDirective, nameEnd);
    }
    output.append(source, copyPosition, std::string::npos);
    return output;
}

} // namespace gvnImplementation
