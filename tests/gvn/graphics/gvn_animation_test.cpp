/*
 * Checks keyframed bone animation from the skeleton up to the manager that owns playing instances.
 * Most tests write a small two-bone animation as text into a scratch folder, load it, and compare
 * the resulting poses with matrices worked out by hand. The playback fixture builds on the file
 * fixture and steps one instance through time, while the manager fixture goes through handles and
 * releases them at the end. Errors are observed with a report recorder, which has to be in place
 * before the call whose reports it should hold.
 */
#include "gvn/graphics/gvn_animation.h"
#include "gvn/graphics/gvn_animation_manager.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/math/mv_quaternion.h"
#include "support/log_capture.h"
#include "support/report_recorder.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using Galvanor::Graphics::Animation;
using Galvanor::Graphics::AnimationHandle;
using Galvanor::Graphics::AnimationInstance;
using Galvanor::Graphics::CreateAnimationFromBones;
using Galvanor::Graphics::InvalidAnimationHandle;
using Galvanor::Graphics::kNoBone;
using Galvanor::Graphics::LoadAnimationFile;
using Galvanor::Graphics::Skeleton;
using Galvanor::Graphics::theAnimationManager;
using Galvanor::Graphics::uint8;
using Moravel::Math::Matrix4;
using VantorraTest::FirstReportOf;
using VantorraTest::ReportRecorder;

// With row vectors the translation sits in the last row, elements 12 to 14.
Matrix4 Translation(float x, float y, float z)
{
    Matrix4 matrix = Matrix4::Identity();
    matrix.m[12] = x;
    matrix.m[13] = y;
    matrix.m[14] = z;
    return matrix;
}

// A turn about z by the angle, then the translation (row vectors).
Matrix4 TurnAboutZ(float radians, float x = 0.0f, float y = 0.0f, float z = 0.0f)
{
    Matrix4 matrix = Translation(x, y, z);
    // Only the upper left 2 x 2 block changes, so the translation stays as given. A quarter turn
    // makes the first row (0, 1, 0), which takes +x to +y.
    matrix.m[0] = std::cos(radians);
    matrix.m[1] = std::sin(radians);
    matrix.m[4] = -std::sin(radians);
    matrix.m[5] = std::cos(radians);
    return matrix;
}

// With row vectors the left matrix acts first, so a child's full transform is Times(local, parent)
// and a skinning matrix is Times(inverse bind, pose).
Matrix4 Times(const Matrix4& left, const Matrix4& right)
{
    Matrix4 product;
    Moravel::Math::MultiplyMatrices(&product, &left, &right);
    return product;
}

::testing::AssertionResult Near(const Matrix4& expected, const Matrix4& actual, float tolerance = 1e-5f)
{
    for (int element = 0; element < 16; ++element)
    {
        if (std::abs(expected.m[element] - actual.m[element]) > tolerance)
        {
            return ::testing::AssertionFailure() << "element " << element << " is " << actual.m[element]
                                                 << ", expected " << expected.m[element];
        }
    }
    return ::testing::AssertionSuccess();
}

// Writes the 16 elements in storage order. The stream's default of six significant digits rounds
// the values, but for the matrices used here the error stays well below the tolerance of Near.
std::string MatrixText(const Matrix4& matrix)
{
    std::ostringstream text;
    for (float element : matrix.m)
    {
        text << element << ' ';
    }
    return text.str() + "\n";
}

const float kQuarterTurn = 1.5707963f;

// Two bones (a root and an arm one unit along x) over three keyframes at 0, 1 and 2 seconds: the arm turns
// a quarter about z by keyframe 1 and moves up by keyframe 2.
std::string TwoBoneFileText(const std::string& sequences = "sequences 4\nwave 0 2 0\nloop 0 2 2\nwave 1 1 2\n"
                                                           "odd 1 2 4\n")
{
    // The order is fixed: magic word and version, bone count, a name and parent for each bone, the
    // sequences, the keyframe count and times, then the matrices keyframe by keyframe with the
    // bones in order inside each. A sequence line holds name, first frame, last frame and playback
    // mode. Matrices are relative to the model and not to the parent bone.
    return "ANMA 1\nbones 2\nroot 255\narm 0\n" + sequences + "keyframes 3\n0 1 2\n" +
           MatrixText(Matrix4::Identity()) + MatrixText(Translation(1, 0, 0)) +
           MatrixText(Matrix4::Identity()) + MatrixText(TurnAboutZ(kQuarterTurn, 1, 0, 0)) +
           MatrixText(Matrix4::Identity()) + MatrixText(TurnAboutZ(kQuarterTurn, 1, 2, 0));
}

// Gives each test a scratch folder and writes animation texts into it.
class AnimationFileTest : public ::testing::Test
{
protected:
    std::string Write(const std::string& text)
    {
        // The counter gives each text its own file, so one test can write many without overwriting
        // an earlier one: animation0.anm, then animation1.anm.
        const std::string path = mFolder.File("animation" + std::to_string(mCount++) + ".anm");
        // The temporary stream is closed at the end of this statement, so the whole text is in the
        // file before a reader opens the returned path.
        std::ofstream(path) << text;
        return path;
    }

    VantorraTest::ScratchFolder mFolder;
    int mCount = 0;
};

// Bones are added with transforms relative to the model; the skeleton derives the local ones, so
// that local x parent gives back what was passed in. A root's local transform equals its own.
TEST(SkeletonTest, LocalTransformsFollowTheParents)
{
    Skeleton skeleton;
    const Matrix4 rootTransform = TurnAboutZ(0.5f, 2, 0, 0);
    const Matrix4 childTransform = TurnAboutZ(1.0f, 3, 1, 0);
    skeleton.AddBone("root", rootTransform, kNoBone);
    skeleton.AddBone("child", childTransform, 0);
    ASSERT_EQ(2, skeleton.GetBoneCount());
    EXPECT_TRUE(Near(rootTransform, skeleton.GetBoneLocalTransform(0)));
    EXPECT_TRUE(Near(childTransform, Times(skeleton.GetBoneLocalTransform(1), skeleton.GetBoneTransform(0))));
    EXPECT_EQ(1u, skeleton.GetBone(0).children.count(1));
    EXPECT_EQ(1, skeleton.FindBoneIndex("child"));
    // An unknown name gives 0xFF, and an index past the two bones gives the identity instead of
    // reading outside the array.
    EXPECT_EQ(0xFF, skeleton.FindBoneIndex("tail"));
    EXPECT_TRUE(Near(Matrix4::Identity(), skeleton.GetBoneTransform(7)));
    EXPECT_TRUE(Near(Matrix4::Identity(), skeleton.GetBoneLocalTransform(7)));

    // Moving the root carries the child along; its local transform stays.
    const Matrix4 childLocal = skeleton.GetBoneLocalTransform(1);
    skeleton.SetBoneTransform(0, Translation(0, 5, 0));
    EXPECT_TRUE(Near(Times(childLocal, Translation(0, 5, 0)), skeleton.GetBoneTransform(1)));
    // A new local transform is combined with the parent's current one: (1, 0, 0) under a root at
    // (0, 5, 0) ends at (1, 5, 0).
    skeleton.SetBoneLocalTransform(1, Translation(1, 0, 0));
    EXPECT_TRUE(Near(Translation(1, 5, 0), skeleton.GetBoneTransform(1)));
}

// Each case spoils one requirement and keeps the rest valid, so the report can be matched exactly
// to the rule that was broken.
TEST(AnimationBuildTest, ArraysThatDoNotFitAreRefused)
{
    const std::vector<float> times = {0.0f, 1.0f};
    const std::vector<std::string> names = {"a", "b"};
    const std::vector<uint8> parents = {kNoBone, 0};
    // Two bones over two keyframes need 2 x 2 = 4 transforms; the three in "few" are one short.
    const std::vector<Matrix4> transforms(4, Matrix4::Identity());
    // Counts must stay below 255, so this is the smallest one refused. The value 255 is needed as
    // the parent index that means no parent.
    const std::vector<std::string> tooMany(255, "bone");
    const std::vector<uint8> tooManyParents(255, kNoBone);
    const std::vector<float> none;
    // Bone 0 names bone 1 as its parent, but a parent has to come earlier in the list than its
    // children.
    const std::vector<uint8> laterParent = {1, kNoBone};

    struct Case
    {
        const std::vector<float>* keyframes;
        const std::vector<std::string>* names;
        const std::vector<uint8>* parents;
        // The builder takes the transforms by reference, so this pointer is dereferenced at the
        // call and must not be null, unlike the three above.
        const std::vector<Matrix4>* transforms;
        const char* message;
    };
    const std::vector<Matrix4> few(3, Matrix4::Identity());
    const std::vector<Case> cases = {
        {nullptr, &names, &parents, &transforms, "gvnError: Expected keyframes parameter to be valid."},
        {&times, nullptr, &parents, &transforms, "gvnError: Expected boneNames parameter to be valid."},
        {&times, &names, nullptr, &transforms, "gvnError: Expected boneParents parameter to be valid."},
        {&times, &tooMany, &tooManyParents, &transforms,
         "gvnError: Expected total number of bones to be less than 255."},
        {&times, &names, &tooManyParents, &transforms,
         "gvnError: Expected boneNames and boneParents to have identical sizes. 1 to 1 matching."},
        {&times, &names, &parents, &few,
         "gvnError: Expected to have enough bone transform for all bones & frames."},
        {&none, &names, &parents, &transforms,
         "gvnError: Expected at least one keyframe to hold the bind pose of the bones."},
        {&times, &names, &laterParent, &transforms,
         "gvnError: Expected the parent of bone 0 to be an earlier bone or 255, not 1."},
    };
    for (const Case& entry : cases)
    {
        EXPECT_EQ(entry.message, FirstReportOf(
                                     [&] {
                                         CreateAnimationFromBones(entry.keyframes, entry.names, entry.parents,
                                                                  *entry.transforms);
                                     }));
        // The build runs a second time to check its return value; the recorder is there for the
        // report it makes again.
        ReportRecorder reports;
        EXPECT_EQ(nullptr,
                  CreateAnimationFromBones(entry.keyframes, entry.names, entry.parents, *entry.transforms));
    }
}

TEST_F(AnimationFileTest, AFileGivesBonesPosesAndSequences)
{
    const std::unique_ptr<Animation> animation = LoadAnimationFile(Write(TwoBoneFileText()));
    ASSERT_NE(nullptr, animation);
    EXPECT_EQ(2, animation->GetBoneCount());
    EXPECT_EQ("arm", animation->GetBone(1).name);
    EXPECT_EQ(0, animation->GetBone(1).parent);
    ASSERT_EQ(3u, animation->GetKeyframeCount());
    EXPECT_EQ(2.0f, animation->GetKeyframeTime(2));
    EXPECT_TRUE(Near(Translation(1, 0, 0), animation->GetBindPose()[1]));
    EXPECT_TRUE(Near(TurnAboutZ(kQuarterTurn, 1, 2, 0), animation->GetPose(2)[1]));

    // The first of two sequences with one name wins; modes outside 0 to 3 become 0.
    ASSERT_NE(nullptr, animation->FindSequence("wave"));
    EXPECT_EQ(0u, animation->FindSequence("wave")->firstFrame);
    // Both ends count: frames 0 to 2 are three. The later "wave" covers just frame 1 and would
    // give one.
    EXPECT_EQ(3u, animation->GetSequenceFrameCount("wave"));
    EXPECT_EQ(2, animation->FindSequence("loop")->playbackMode);
    EXPECT_EQ(0, animation->FindSequence("odd")->playbackMode);

    ReportRecorder reports;
    // A missing name still gives a count of one, and pose index 3 of 3 keyframes falls back to the
    // bind pose. Each of the two calls makes one report.
    EXPECT_EQ(1u, animation->GetSequenceFrameCount("missing"));
    EXPECT_TRUE(Near(animation->GetBindPose()[1], animation->GetPose(3)[1]));
    ASSERT_EQ(2u, reports.Messages().size());
    EXPECT_NE(std::string::npos,
              reports.Messages()[1].find("gvnError: Invalid frameIndex for pose retrieval."));
}

// A file that does not announce itself as this format and version is turned down silently, unlike
// a file with a valid head and a broken body.
TEST_F(AnimationFileTest, AWrongMagicWordOrVersionGivesNothingWithoutAReport)
{
    // Drops the six characters of "ANMA 1" and keeps the line break after them, so each head below
    // is followed by an otherwise valid body.
    const std::string body = TwoBoneFileText().substr(6);
    const std::vector<std::string> heads = {"ANM 1", "ANMAA 1", "anma 1", "ANMA 0", "ANMA x"};
    for (const std::string& head : heads)
    {
        // FirstReportOf gives this text when the call reported nothing; the inner check covers the
        // null result in the same run.
        EXPECT_EQ("<no report>",
                  FirstReportOf([&] { EXPECT_EQ(nullptr, LoadAnimationFile(Write(head + body))); }))
            << head;
    }
    EXPECT_EQ(nullptr, LoadAnimationFile(mFolder.File("missing.anm")));
}

TEST_F(AnimationFileTest, BrokenFilesAreReportedInsteadOfReadPastTheirEnd)
{
    const std::string full = TwoBoneFileText();
    struct Case
    {
        std::string text;
        const char* message;
    };
    // The first text loses 40 characters, which ends it inside the last matrix. Frame numbers
    // start at 0, so with three keyframes a last frame of 3 is already one too many, and a first
    // frame after the last is refused as well. The text with 300 bones ends at the count, and the
    // report is about the count and not about missing names.
    const std::vector<Case> cases = {
        {full.substr(0, full.size() - 40), "is missing a valid bone transform"},
        {"ANMA 1\nbones 2\nroot 255\narm", "is missing a valid bone parent"},
        {"ANMA 1\nbones 2\nroot 255\narm 0\nsequences 1\nwave zero 2 0\n",
         "is missing a valid sequence first frame"},
        {TwoBoneFileText("sequences 1\nwave 1 3 0\n"),
         "sequence \"wave\" spans frames 1 to 3 of 3 keyframes"},
        {TwoBoneFileText("sequences 1\nwave 2 1 0\n"),
         "sequence \"wave\" spans frames 2 to 1 of 3 keyframes"},
        {"ANMA 1\nbones 2\nroot 1\narm 255\nsequences 0\nkeyframes 1\n0\n" + MatrixText(Matrix4::Identity()) +
             MatrixText(Matrix4::Identity()),
         "Expected the parent of bone 0 to be an earlier bone or 255, not 1."},
        {"ANMA 1\nbones 1\nroot 255\nsequences 0\nkeyframes 0\n", "Expected at least one keyframe"},
        {"ANMA 1\nbones 300\n", "Expected total number of bones to be less than 255."},
    };
    for (const Case& entry : cases)
    {
        const std::string path = Write(entry.text);
        ReportRecorder reports;
        EXPECT_EQ(nullptr, LoadAnimationFile(path)) << entry.message;
        ASSERT_FALSE(reports.Messages().empty()) << entry.message;
        // Only the last report is compared, so a case may make others before it.
        EXPECT_NE(std::string::npos, reports.Messages().back().find(entry.message))
            << reports.Messages().back();
    }
}

// A parent index is kept in eight bits, so 256 becomes 0 and the arm hangs from the root. The file
// still loads, with a single report about the cast.
TEST_F(AnimationFileTest, AParentPastEightBitsIsReportedAndCut)
{
    const std::string text = "ANMA 1\nbones 2\nroot 255\narm 256\nsequences 0\nkeyframes 1\n0\n" +
                             MatrixText(Matrix4::Identity()) + MatrixText(Translation(1, 0, 0));
    ReportRecorder reports;
    const std::unique_ptr<Animation> animation = LoadAnimationFile(Write(text));
    ASSERT_NE(nullptr, animation);
    EXPECT_EQ(0, animation->GetBone(1).parent);
    ASSERT_EQ(1u, reports.Messages().size());
    EXPECT_NE(std::string::npos, reports.Messages()[0].find(
                                     "mvCastingError: Value is outside the range of the following cast."));
}

// Loads the two-bone animation with sequences of its own: "once" and "loop" run over all three
// keyframes, "still" and "stillLoop" hold keyframe 1 alone.
class AnimationPlaybackTest : public AnimationFileTest
{
protected:
    void SetUp() override
    {
        mAnimation =
            LoadAnimationFile(Write(TwoBoneFileText("sequences 4\nonce 0 2 0\nloop 0 2 2\nstill 1 1 0\n"
                                                    "stillLoop 1 1 2\n")));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use both
        // pointers without checking them.
        ASSERT_NE(nullptr, mAnimation);
        mInstance = std::make_unique<AnimationInstance>(mAnimation.get());
    }

    // Skinning matrix of the arm: inverse(bind pose) x pose.
    Matrix4 ArmSkinning(const Matrix4& pose)
    {
        // The inverse bind matrix takes a vertex from the model into the arm's own space, and the
        // pose takes it back out to where the arm is now.
        Matrix4 inverse;
        const Matrix4 bind = Translation(1, 0, 0);
        Moravel::Math::ComputeRigidInverse(&inverse, &bind);
        return Times(inverse, pose);
    }

    // The instance is built on a raw pointer to this animation. Members are destroyed in reverse
    // order, so the animation must stay declared first to outlive it.
    std::unique_ptr<Animation> mAnimation;
    std::unique_ptr<AnimationInstance> mInstance;
};

TEST_F(AnimationPlaybackTest, TheBindPoseSkinsWithIdentities)
{
    ASSERT_EQ(2u, mInstance->GetSkinningMatrices().size());
    for (const Matrix4& matrix : mInstance->GetSkinningMatrices())
    {
        EXPECT_TRUE(Near(Matrix4::Identity(), matrix));
    }
    EXPECT_FALSE(mInstance->IsPlaying());
    // Time passing does not start anything; an instance plays only once a sequence has been
    // chosen.
    mInstance->Update(0.5f);
    EXPECT_FALSE(mInstance->IsPlaying());
}

TEST_F(AnimationPlaybackTest, KeyframesBlendByQuaternionAndStraightTranslation)
{
    mInstance->PlaySequence("once");
    EXPECT_TRUE(mInstance->IsPlaying());
    mInstance->Update(0.5f);
    EXPECT_EQ(0u, mInstance->GetCurrentFrame());
    // Halfway from the bind pose to a quarter turn: an eighth of a turn, still one unit along x.
    EXPECT_TRUE(
        Near(ArmSkinning(TurnAboutZ(kQuarterTurn / 2, 1, 0, 0)), mInstance->GetSkinningMatrices()[1]));
    // The time is now 1.25, a quarter of the way from keyframe 1 to keyframe 2. The arm's y goes
    // from 0 to 2 there, which gives 0.5, and its turn is the same in both.
    mInstance->Update(0.75f);
    EXPECT_EQ(1u, mInstance->GetCurrentFrame());
    EXPECT_TRUE(Near(ArmSkinning(TurnAboutZ(kQuarterTurn, 1, 0.5f, 0)), mInstance->GetSkinningMatrices()[1]));
}

// One update moves the frame count by at most one keyframe, however much time it covers, so the
// end of a sequence may be noticed only by a later call.
TEST_F(AnimationPlaybackTest, ALongFrameAdvancesOneKeyframeAtATime)
{
    mInstance->PlaySequence("once");
    mInstance->Update(10.0f);
    EXPECT_EQ(1u, mInstance->GetCurrentFrame());
    // The blend fraction is clamped to 1: the pose of keyframe 2 while the frame count still shows 1.
    EXPECT_TRUE(Near(ArmSkinning(TurnAboutZ(kQuarterTurn, 1, 2, 0)), mInstance->GetSkinningMatrices()[1]));
    EXPECT_TRUE(mInstance->IsPlaying());
    // Even with no time added, this call takes the step left over from the last one: it reaches
    // keyframe 2, stops, and sets the time to that keyframe's 2 seconds.
    mInstance->Update(0.0f);
    EXPECT_EQ(2u, mInstance->GetCurrentFrame());
    EXPECT_FALSE(mInstance->IsPlaying());
    EXPECT_EQ(2.0f, mInstance->GetCurrentTime());
    EXPECT_TRUE(Near(ArmSkinning(TurnAboutZ(kQuarterTurn, 1, 2, 0)), mInstance->GetSkinningMatrices()[1]));
}

TEST_F(AnimationPlaybackTest, ALoopShowsTheFirstPoseAtItsEndAndNeverStops)
{
    mInstance->PlaySequence("loop");
    // Without a mode argument the sequence plays in the mode read from its file line, here 2.
    EXPECT_EQ(2u, mInstance->GetPlaybackMode());
    mInstance->Update(1.5f);
    // The time reaches 2.5, past the end at 2. The pose shown is keyframe 0 itself; carrying the
    // extra half second over would show the arm an eighth of a turn round.
    mInstance->Update(1.0f);
    EXPECT_TRUE(mInstance->IsPlaying());
    EXPECT_EQ(0u, mInstance->GetCurrentFrame());
    EXPECT_TRUE(Near(Matrix4::Identity(), mInstance->GetSkinningMatrices()[1]));
}

// With first and last frame equal there is nothing to blend towards. The plain mode shows keyframe
// 1 and stops, while the loop keeps playing.
TEST_F(AnimationPlaybackTest, ASingleFrameSequenceEndsOnItsFirstUpdate)
{
    mInstance->PlaySequence("still");
    mInstance->Update(0.01f);
    EXPECT_FALSE(mInstance->IsPlaying());
    EXPECT_TRUE(Near(ArmSkinning(TurnAboutZ(kQuarterTurn, 1, 0, 0)), mInstance->GetSkinningMatrices()[1]));

    mInstance->PlaySequence("stillLoop");
    for (int update = 0; update < 3; ++update)
    {
        mInstance->Update(0.01f);
        EXPECT_TRUE(mInstance->IsPlaying());
        EXPECT_EQ(1u, mInstance->GetCurrentFrame());
        // The time returns to that of keyframe 1 on each update and does not add up to 1.03.
        EXPECT_EQ(1.0f, mInstance->GetCurrentTime());
    }
}

TEST_F(AnimationPlaybackTest, BackwardPlaybackIsReportedAndPlaysForward)
{
    EXPECT_EQ("mvError: Backward playback is not yet implemented.",
              FirstReportOf([&] { mInstance->PlaySequence("once", 1); }));
    // Played again under a recorder that stays for the rest of the test, to show that the update
    // adds no report of its own.
    ReportRecorder reports;
    mInstance->PlaySequence("once", 1);
    mInstance->Update(1.5f);
    // Frame 1 after 1.5 seconds is where forward playback from frame 0 arrives.
    EXPECT_EQ(1u, mInstance->GetCurrentFrame());

    EXPECT_EQ(1u, reports.Messages().size());
    mInstance->PlaySequence("absent");
    EXPECT_NE(std::string::npos,
              reports.Messages().back().find(
                  "mvError: Expected to find the sequence named \"absent\" to reset current."));
    // A failed request leaves the current sequence and its position as they were.
    EXPECT_EQ(1u, mInstance->GetCurrentFrame());
}

// Works on the one shared manager, so the tests compare instance counts with the count taken at
// their start, not with fixed numbers.
class AnimationManagerTest : public AnimationFileTest
{
protected:
    void TearDown() override
    {
        // The manager outlives the test, so whatever was created through Create is released here.
        for (const AnimationHandle& handle : mHandles)
        {
            theAnimationManager.DestroyAnimation(handle);
        }
    }

    AnimationHandle Create(const std::string& path)
    {
        const AnimationHandle handle = theAnimationManager.CreateAnimation(path);
        // An invalid handle is not kept, because destroying one in TearDown would make a report.
        if (handle.IsValid())
        {
            mHandles.push_back(handle);
        }
        return handle;
    }

    std::vector<AnimationHandle> mHandles;
};

// Loading the same path twice shares nothing: there are two handles, two instances and two
// separate playback positions.
TEST_F(AnimationManagerTest, EveryCreationLoadsItsOwnInstance)
{
    const std::string path = Write(TwoBoneFileText());
    const size_t before = theAnimationManager.GetInstanceCount();
    const AnimationHandle first = Create(path);
    const AnimationHandle second = Create(path);
    ASSERT_TRUE(first.IsValid());
    ASSERT_TRUE(second.IsValid());
    EXPECT_NE(first, second);
    EXPECT_EQ(before + 2, theAnimationManager.GetInstanceCount());
    EXPECT_NE(&theAnimationManager.GetAnimation(first), &theAnimationManager.GetAnimation(second));

    // Both playing instances advance with one update, in creation order.
    theAnimationManager.GetAnimation(first).PlaySequence("wave");
    theAnimationManager.GetAnimation(second).PlaySequence("wave");
    theAnimationManager.Update(1.5f);
    EXPECT_EQ(1u, theAnimationManager.GetAnimation(first).GetCurrentFrame());
    EXPECT_EQ(1u, theAnimationManager.GetAnimation(second).GetCurrentFrame());
}

TEST_F(AnimationManagerTest, AMissingFileIsLoggedAndGivesTheInvalidHandle)
{
    const size_t before = theAnimationManager.GetInstanceCount();
    // The capture starts before the creation, since the message goes to standard output and not to
    // the report recorder.
    VantorraTest::StandardOutputCapture output;
    const AnimationHandle handle = Create(mFolder.File("absent.anm"));
    const std::string text = output.Finish();
    EXPECT_EQ(0xFFFFFFFFu, handle.GetIndex());
    EXPECT_EQ(before, theAnimationManager.GetInstanceCount());
    // The message is only expected when the channel's level lets it through; the invalid handle
    // and unchanged count are checked in either case.
    if (Moravel::Core::DebugLogger::Get().GetChannelLevel("mvInternal") >= 1)
    {
        EXPECT_NE(std::string::npos, text.find("Error: Could not create animation from file: \"" +
                                               mFolder.File("absent.anm") + "\"."));
    }
}

TEST_F(AnimationManagerTest, DestroyingTheLastReferenceRemovesTheInstance)
{
    const size_t before = theAnimationManager.GetInstanceCount();
    // Calls the manager directly and not through Create, since TearDown would otherwise destroy
    // the handle once more.
    const AnimationHandle handle = theAnimationManager.CreateAnimation(Write(TwoBoneFileText()));
    ASSERT_TRUE(handle.IsValid());
    theAnimationManager.DestroyAnimation(handle);
    EXPECT_EQ(before, theAnimationManager.GetInstanceCount());

    // A second destruction, and one of a handle that names no slot, each report once.
    ReportRecorder reports;
    theAnimationManager.DestroyAnimation(handle);
    theAnimationManager.DestroyAnimation(InvalidAnimationHandle());
    const std::string missing =
        "gvnError: Attempting to get an animation that does not exist! Invalid Handle.";
    EXPECT_EQ((std::vector<std::string>{missing, missing}), reports.Messages());
    EXPECT_EQ(before, theAnimationManager.GetInstanceCount());
    // Clears the two reports above so that the first message below belongs to the access that
    // follows.
    reports.Clear();
    // GetAnimation returns a reference, so even an invalid handle has to give an object on which
    // Update can be called. Only the first report is compared.
    theAnimationManager.GetAnimation(InvalidAnimationHandle()).Update(1.0f);
    ASSERT_FALSE(reports.Messages().empty());
    EXPECT_NE(std::string::npos,
              reports.Messages()[0].find(
                  "mvExternalError: Attempting to access a resource with an invalid handle."));
}

} // namespace
