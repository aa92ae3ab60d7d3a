#include "moravel/application/mv_window_identity.h"
#include "support/environment_variable_scope.h"
#include "support/report_recorder.h"

#include <gtest/gtest.h>

namespace
{

using Moravel::Application::WindowIcon;

WindowIcon Icon(Moravel::Graphics::PixelSpace width, Moravel::Graphics::PixelSpace height, size_t pixels,
                Moravel::Core::uint32 first)
{
    WindowIcon icon;
    icon.width = width;
    icon.height = height;
    for (size_t i = 0; i < pixels; ++i)
    {
        icon.pixels.push_back(first + static_cast<Moravel::Core::uint32>(i));
    }
    return icon;
}

// The class names a desktop matches a window by: what the program gives, else names made from the program's
// own; RESOURCE_NAME in the environment renames the instance as it does for every X program.
TEST(WindowIdentity, ClassNamesComeFromTheProgramTheEnvironmentOrTheProgramFile)
{
    VantorraTest::EnvironmentVariableScope noResourceName("RESOURCE_NAME", nullptr);
    const struct
    {
        const char* resourceName;
        const char* instanceGiven;
        const char* classGiven;
        std::string instance;
        std::string className;
    } rows[] = {
        {nullptr, "vantorra", "Vantorra", "vantorra", "Vantorra"},
        {nullptr, "vantorra", "", "vantorra", "Vantorra"},
        {"racer", "vantorra", "Vantorra", "racer", "Vantorra"},
        {"racer", "vantorra", "", "racer", "Racer"},
        {nullptr, "", "", program_invocation_short_name, ""},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.instance);
        VantorraTest::EnvironmentVariableScope resourceName("RESOURCE_NAME", row.resourceName);
        Moravel::Application::SetWindowClass(row.instanceGiven, row.classGiven);
        EXPECT_EQ(row.instance, Moravel::Application::GetWindowInstanceName());
        if (!row.className.empty())
        {
            EXPECT_EQ(row.className, Moravel::Application::GetWindowClassName());
        }
        else
        {
            const std::string className = Moravel::Application::GetWindowClassName();
            ASSERT_FALSE(className.empty());
            EXPECT_EQ(row.instance.substr(1), className.substr(1));
            EXPECT_EQ(std::toupper(static_cast<unsigned char>(row.instance[0])), className[0]);
        }
    }
    Moravel::Application::SetWindowClass("", "");
}

// The desktop standard's layout: each icon's width and height, then its pixels row by row, icon after icon.
TEST(WindowIdentity, IconsArePackedOneAfterAnotherWithTheirSizes)
{
    const std::vector<WindowIcon> icons = {Icon(2, 2, 4, 0xFF000010u), Icon(3, 1, 3, 0x80FFFFF0u)};
    const std::vector<Moravel::Core::uint32> expected = {2,           2,           0xFF000010u, 0xFF000011u,
                                                         0xFF000012u, 0xFF000013u, 3,           1,
                                                         0x80FFFFF0u, 0x80FFFFF1u, 0x80FFFFF2u};
    EXPECT_EQ(expected, Moravel::Application::PackWindowIcons(icons));
    EXPECT_TRUE(Moravel::Application::PackWindowIcons({}).empty());
}

// An icon whose pixels do not fill its size would make the desktop read past it: it is reported and left out,
// and the whole ones are kept.
TEST(WindowIdentity, IconsThatDoNotMatchTheirSizeAreReportedAndLeftOut)
{
    VantorraTest::ReportRecorder reports;
    Moravel::Application::SetWindowIcons(
        {Icon(2, 2, 3, 1), Icon(1, 1, 1, 7), Icon(0, 0, 0, 0), Icon(2, 1, 5, 1), Icon(1, 2, 2, 9)});
    const std::vector<WindowIcon>& kept = Moravel::Application::GetWindowIcons();
    ASSERT_EQ(2u, kept.size());
    EXPECT_EQ(std::vector<Moravel::Core::uint32>({7}), kept[0].pixels);
    EXPECT_EQ(std::vector<Moravel::Core::uint32>({9, 10}), kept[1].pixels);
    ASSERT_EQ(3u, reports.Messages().size());
    EXPECT_EQ("mvExternalError: A window icon of 2x2 pixels came with 3 pixels; it is left out.",
              reports.Messages()[0]);
    EXPECT_EQ(std::vector<Moravel::Core::uint32>({1, 1, 7, 1, 2, 9, 10}),
              Moravel::Application::PackWindowIcons(kept));
    Moravel::Application::SetWindowIcons({});
    EXPECT_TRUE(Moravel::Application::GetWindowIcons().empty());
}

} // namespace
