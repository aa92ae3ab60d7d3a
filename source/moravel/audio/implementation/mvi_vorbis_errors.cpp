/*
 * Builds the sentence that reports a bad Vorbis file from an error code. Codes come from two
 * sources, the decoder and the game's own checks, and share one int; OwnPredicate is asked first,
 * and a null from it sends the code on to Predicate. DescribeVorbisOpenError sits in front and
 * rewords the few codes that mean something different while a file is being opened.
 */
#include "moravel/audio/implementation/mvi_vorbis_errors.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace mvImplementation
{

namespace
{

// What follows the file's name in the sentence.
const char* Predicate(int decoderError)
{
    // Several codes may share one text, since the decoder's number that Sentence appends still
    // tells them apart. A code not listed gets the general wording, so the result is never null.
    switch (decoderError)
    {
    case VORBIS_seek_without_length:
    case VORBIS_cant_find_last_page:
        return "is damaged: its last page is missing or broken";
    case VORBIS_unexpected_eof:
        return "is damaged: it ends in the middle of its data";
    case VORBIS_invalid_setup:
        return "is damaged: its codec setup is broken";
    case VORBIS_invalid_stream:
        return "is damaged: its sound data is broken";
    case VORBIS_missing_capture_pattern:
        return "is damaged: a page of it is broken";
    case VORBIS_invalid_stream_structure_version:
        return "is damaged: a page of it has an unknown layout";
    case VORBIS_continued_packet_flag_invalid:
        return "is damaged: its pages are out of order";
    case VORBIS_incorrect_stream_serial_number:
        return "is damaged: it mixes the pages of two streams";
    case VORBIS_invalid_first_page:
        return "is damaged: its first page is broken";
    case VORBIS_bad_packet_type:
        return "is damaged: its headers are broken";
    case VORBIS_seek_failed:
        return "is damaged: it cannot be played from where its loop starts";
    case VORBIS_feature_not_supported:
    case VORBIS_ogg_skeleton_not_supported:
        return "uses a Vorbis feature the game cannot play";
    case VORBIS_too_many_channels:
        return "has more channels than the game can play";
    case VORBIS_outofmem:
        return "needs more memory than there is";
    case VORBIS_file_open_failure:
        return "cannot be opened";
    case VORBIS_seek_invalid:
        return "is damaged: it ends before the place it was to play from";
    default:
        return "cannot be decoded";
    }
}

// Used for decoder codes only; the game's own errors are put together without a number in
// DescribeVorbisError.
std::string Sentence(const std::string& filePath, const char* predicate, int decoderError)
{
    return "The file \"" + filePath + "\" " + predicate + " (decoder error " + std::to_string(decoderError) +
           ").";
}

// The damage our own looks found, or null for a decoder's code.
const char* OwnPredicate(int error)
{
    switch (error)
    {
    case kVorbisBrokenComments:
        return "is damaged: its comment header is broken";
    case kVorbisEndsEarly:
        return "is damaged: its sound breaks off before its end";
    case kVorbisEndsBeforeLoop:
        return "is damaged: it ends before the place its loop starts from";
    case kVorbisNoSoundAtLoop:
        return "is damaged: it holds no sound where its loop starts";
    case kVorbisNoSound:
        return "is damaged: it holds no sound";
    default:
        break;
    }
    // Page damage is coded as kOggDamageErrors plus the enumerator's position: 1105 less 1100 is
    // 5, PageBroken. The upper bound is 1107 and holds only while CutShort is the last enumerator;
    // one added after it would fall through to null and be worded as an unknown decoder error.
    if (error >= kOggDamageErrors && error <= OggDamageError(OggDamage::CutShort))
    {
        return DescribeOggDamage(static_cast<OggDamage>(error - kOggDamageErrors));
    }
    return nullptr;
}

} // namespace

// Works by exclusion: a code that is not one of these three counts as a failure, the game's own
// codes from 1000 up included.
bool IsDecoderFailure(int decoderError)
{
    return decoderError != VORBIS__no_error && decoderError != VORBIS_need_more_data &&
           decoderError != VORBIS_seek_invalid;
}

std::string DescribeVorbisError(const std::string& filePath, int decoderError)
{
    // Null here means that the code is the decoder's, not that there is no error.
    const char* own = OwnPredicate(decoderError);
    if (own != nullptr)
    {
        return "The file \"" + filePath + "\" " + own + ".";
    }
    return Sentence(filePath, Predicate(decoderError), decoderError);
}

std::string DescribeVorbisOpenError(const std::string& filePath, int decoderError)
{
    // Met during playback, these codes point to damage in a file already known as Vorbis. At
    // opening they may just as well come from another kind of file, so the text leaves both open.
    // The remaining codes read the same in either case.
    switch (decoderError)
    {
    case VORBIS_missing_capture_pattern:
    case VORBIS_invalid_first_page:
    case VORBIS_bad_packet_type:
        return Sentence(filePath, "is damaged, or is no OGG Vorbis file: its header is not that of one",
                        decoderError);
    default:
        return DescribeVorbisError(filePath, decoderError);
    }
}

} // namespace mvImplementation
