#pragma once

// What one framebuffer holds on its attachments (index 0 to 3 colour, 4 depth: GL texture names and levels,
// name 0 for nothing) and whether it was complete with them. A bind then attaches only what changed, and asks
// GL for completeness only for attachments it has not judged before. Knows nothing of GL itself.

namespace mvImplementation
{

class FramebufferAttachments
{
public:
    static constexpr unsigned kAttachmentCount = 5;
    // Every level a texture of 65535 texels a side can have.
    static constexpr unsigned kMostLevels = 17;

    // A new framebuffer: nothing attached, nothing judged.
    void Reset();

    // Records texture at level on attachmentIndex; true when that changes what the framebuffer holds, so the
    // caller attaches it in GL.
    bool Attach(unsigned attachmentIndex, unsigned texture, unsigned level);

    // The completeness status remembered for what is attached now; 0 when it was never judged (or cannot be
    // remembered: attachments at different levels).
    unsigned KnownStatus() const;
    void RememberStatus(unsigned status);

private:
    // The level every attachment holds, or kMostLevels when they differ or one lies beyond what is
    // remembered.
    unsigned CommonLevel() const;

    unsigned mTextures[kAttachmentCount] = {};
    unsigned mLevels[kAttachmentCount] = {};
    // The completeness with the textures judged at each level they were all attached at. Forgotten when any
    // attachment takes another texture.
    unsigned mJudgedTextures[kAttachmentCount] = {};
    unsigned mStatus[kMostLevels] = {};
};

} // namespace mvImplementation
