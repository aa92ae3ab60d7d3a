#include "moravel/graphics/implementation/mvi_framebuffer_attachments.h"

#include <gtest/gtest.h>

namespace
{

using mvImplementation::FramebufferAttachments;

const unsigned kComplete = 0x8CD5;
const unsigned kIncomplete = 0x8CD6;
const unsigned kDepth = 4;

// Colour textures 10 and 11 on attachments 0 and 1, depth texture 20, all at level 0, judged complete.
FramebufferAttachments JudgedTarget()
{
    FramebufferAttachments attachments;
    attachments.Attach(0, 10, 0);
    attachments.Attach(1, 11, 0);
    attachments.Attach(kDepth, 20, 0);
    attachments.RememberStatus(kComplete);
    return attachments;
}

// The judged target's textures, all attached at level.
void AttachAllAt(FramebufferAttachments& attachments, unsigned level)
{
    attachments.Attach(0, 10, level);
    attachments.Attach(1, 11, level);
    attachments.Attach(kDepth, 20, level);
}

TEST(FramebufferAttachmentsTest, OnlyAChangeIsAttached)
{
    FramebufferAttachments attachments;
    EXPECT_TRUE(attachments.Attach(0, 10, 0));
    EXPECT_FALSE(attachments.Attach(0, 10, 0));
    EXPECT_TRUE(attachments.Attach(0, 10, 1));
    EXPECT_TRUE(attachments.Attach(0, 11, 1));
    EXPECT_TRUE(attachments.Attach(kDepth, 20, 1));
    EXPECT_FALSE(attachments.Attach(kDepth, 20, 1));
    // Nothing attached is nothing, whatever its level.
    EXPECT_FALSE(attachments.Attach(2, 0, 3));
    // Past the last attachment: always attached, nothing remembered.
    EXPECT_TRUE(attachments.Attach(5, 10, 0));
    EXPECT_TRUE(attachments.Attach(5, 10, 0));
    attachments.Reset();
    EXPECT_TRUE(attachments.Attach(0, 11, 1));
}

// The completeness is known only for exactly the attachments it was judged with: a change of any one
// texture forgets it, whichever attachment; levels judged before stay known while the textures stay.
TEST(FramebufferAttachmentsTest, CompletenessIsKnownOnlyForTheAttachmentsJudged)
{
    const struct
    {
        const char* name;
        void (*change)(FramebufferAttachments&);
        unsigned known;
    } cases[] = {
        {"nothing changed", [](FramebufferAttachments&) {}, kComplete},
        {"the same texture attached again", [](FramebufferAttachments& a) { a.Attach(1, 11, 0); }, kComplete},
        {"another first colour texture", [](FramebufferAttachments& a) { a.Attach(0, 12, 0); }, 0u},
        {"another second colour texture", [](FramebufferAttachments& a) { a.Attach(1, 12, 0); }, 0u},
        {"another depth texture", [](FramebufferAttachments& a) { a.Attach(kDepth, 21, 0); }, 0u},
        {"a colour texture more", [](FramebufferAttachments& a) { a.Attach(3, 13, 0); }, 0u},
        {"a colour texture less", [](FramebufferAttachments& a) { a.Attach(1, 0, 0); }, 0u},
        {"all at level 2, never judged", [](FramebufferAttachments& a) { AttachAllAt(a, 2); }, 0u},
        {"attachments at different levels",
         [](FramebufferAttachments& a)
         {
             a.Attach(0, 10, 2);
             a.RememberStatus(kIncomplete);
         },
         0u},
        {"back after another texture and level 2",
         [](FramebufferAttachments& a)
         {
             a.Attach(1, 12, 0);
             a.Attach(1, 11, 0);
         },
         kComplete},
        {"forgotten",
         [](FramebufferAttachments& a)
         {
             a.Reset();
             AttachAllAt(a, 0);
         },
         0u},
    };
    for (const auto& entry : cases)
    {
        FramebufferAttachments attachments = JudgedTarget();
        entry.change(attachments);
        EXPECT_EQ(entry.known, attachments.KnownStatus()) << entry.name;
    }
}

TEST(FramebufferAttachmentsTest, EachLevelIsRememberedWhileTheTexturesStay)
{
    FramebufferAttachments attachments = JudgedTarget();
    AttachAllAt(attachments, 1);
    EXPECT_EQ(0u, attachments.KnownStatus());
    attachments.RememberStatus(kIncomplete);
    EXPECT_EQ(kIncomplete, attachments.KnownStatus());
    AttachAllAt(attachments, 0);
    EXPECT_EQ(kComplete, attachments.KnownStatus());
    // A second texture taken, all levels forgotten: level 1 with the first textures is unknown again.
    attachments.Attach(1, 12, 0);
    attachments.RememberStatus(kComplete);
    attachments.Attach(1, 11, 0);
    EXPECT_EQ(0u, attachments.KnownStatus());
    AttachAllAt(attachments, 1);
    EXPECT_EQ(0u, attachments.KnownStatus());
}

} // namespace
