/*
 * Keeps a shadow record of one framebuffer's attachments so that binds can skip GL work. Attach
 * updates the record; KnownStatus and RememberStatus then look up completeness by the attached
 * textures and their common level, so both belong after the Attach calls they judge.
 */
#include "moravel/graphics/implementation/mvi_framebuffer_attachments.h"

#include <algorithm>

namespace mvImplementation
{

void FramebufferAttachments::Reset()
{
    *this = FramebufferAttachments();
}

bool FramebufferAttachments::Attach(unsigned attachmentIndex, unsigned texture, unsigned level)
{
    // An index out of range is not recorded, and true leaves the call to GL.
    if (attachmentIndex >= kAttachmentCount)
    {
        return true;
    }
    // Without a texture the level means nothing; zeroing it makes a repeated detach compare equal.
    if (0 == texture)
    {
        level = 0;
    }
    if (mTextures[attachmentIndex] == texture && mLevels[attachmentIndex] == level)
    {
        return false;
    }
    mTextures[attachmentIndex] = texture;
    mLevels[attachmentIndex] = level;
    return true;
}

unsigned FramebufferAttachments::CommonLevel() const
{
    // Nothing attached counts as level 0.
    unsigned common = 0;
    bool found = false;
    for (unsigned index = 0; index < kAttachmentCount; ++index)
    {
        if (0 == mTextures[index])
        {
            continue;
        }
        if (found && mLevels[index] != common)
        {
            return kMostLevels;
        }
        common = mLevels[index];
        found = true;
    }
    return std::min(common, kMostLevels);
}

unsigned FramebufferAttachments::KnownStatus() const
{
    if (!std::equal(mTextures, mTextures + kAttachmentCount, mJudgedTextures))
    {
        return 0;
    }
    const unsigned level = CommonLevel();
    return level < kMostLevels ? mStatus[level] : 0;
}

void FramebufferAttachments::RememberStatus(unsigned status)
{
    const unsigned level = CommonLevel();
    if (level >= kMostLevels)
    {
        return;
    }
    if (!std::equal(mTextures, mTextures + kAttachmentCount, mJudgedTextures))
    {
        std::copy(mTextures, mTextures + kAttachmentCount, mJudgedTextures);
        // Statuses hold for one set of textures; 0 marks a level not judged.
        std::fill(mStatus, mStatus + kMostLevels, 0u);
    }
    mStatus[level] = status;
}

} // namespace mvImplementation
