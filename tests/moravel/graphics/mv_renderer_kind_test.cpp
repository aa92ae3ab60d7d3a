/*
 * Checks how a renderer is sorted into software or hardware, first as a plain decision on two
 * strings and then on live contexts. The table test hands a renderer name and an override to
 * JudgeRendererKind directly, so it opens no context. The second test sets the override, opens a
 * context and asks GetRendererKind while that context is still alive. The override is not tied to
 * a context, so each pass sets it again and the test ends by clearing it.
 */
#include "moravel/graphics/mv_renderer_kind.h"
#include "support/graphics_context_scope.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace
{

using Moravel::Graphics::GetRendererKind;
using Moravel::Graphics::JudgeRendererKind;
using Moravel::Graphics::RendererKind;

TEST(RendererKindTest, SoftwareRasterisersAreToldFromGraphicsProcessorsByName)
{
    struct Case
    {
        const char* name;
        const char* override;
        RendererKind kind;
    };
    // A missing name, null or empty, counts as hardware unless the override says otherwise. The
    // override is matched with its case: "Software" is not "software", so that row is judged by
    // its NVIDIA name.
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", nullptr, RendererKind::Software},
        {"softpipe", nullptr, RendererKind::Software},
        {"Mesa DRI swrast", nullptr, RendererKind::Software},
        {"Software Rasterizer", nullptr, RendererKind::Software},
        {"Google SwiftShader", nullptr, RendererKind::Software},
        {"D3D12 (Microsoft Basic Render Driver)", nullptr, RendererKind::Software},
        // A hardware driver built on LLVM names it too.
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", nullptr,
         RendererKind::Hardware},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", nullptr, RendererKind::Hardware},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", nullptr, RendererKind::Hardware},
        {"", nullptr, RendererKind::Hardware},
        {nullptr, nullptr, RendererKind::Hardware},
        // The override wins either way; any other value leaves the judgement to the name.
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "hardware", RendererKind::Hardware},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", "software", RendererKind::Software},
        {nullptr, "software", RendererKind::Software},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "gpu", RendererKind::Software},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", "Software", RendererKind::Hardware},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", "", RendererKind::Hardware},
    };
    for (const Case& test : cases)
    {
        EXPECT_EQ(test.kind, JudgeRendererKind(test.name, test.override))
            << (test.name ? test.name : "(no name)") << ", override "
            << (test.override ? test.override : "none");
    }
}

// The test contexts are Mesa's llvmpipe under Xvfb: judged as it is set up, and again with an override.
TEST(RendererKindTest, EachContextIsJudgedAsItIsSetUp)
{
    // The last row repeats the first on purpose: after three passes with a string set, null has to
    // bring back the judgement by name.
    const struct
    {
        const char* override;
        RendererKind kind;
    } cases[] = {{nullptr, RendererKind::Software},
                 {"hardware", RendererKind::Hardware},
                 {"software", RendererKind::Software},
                 {"neither", RendererKind::Software},
                 {nullptr, RendererKind::Software}};
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(nullptr == entry.override ? "none" : entry.override);
        // Set before the scope below opens its context, because the kind is settled during set-up.
        Moravel::Graphics::SetRendererKindOverride(entry.override);
        VantorraTest::GraphicsContextScope graphics;
        ASSERT_TRUE(graphics.Context().IsValid()) << graphics.Context().Error();
        EXPECT_EQ(entry.kind, GetRendererKind());
    }
    Moravel::Graphics::SetRendererKindOverride(nullptr);
}

} // namespace
