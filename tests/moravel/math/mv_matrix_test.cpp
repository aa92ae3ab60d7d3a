/*
 * Pins down the matrix conventions that callers depend on: elements are stored row by row, points
 * are row vectors multiplied from the left, translation sits in the last row, and the left factor
 * of a product acts first. Product and Point wrap the pointer-based functions with a separate
 * result, so only the tests that pass the same object twice set off the aliasing reports. Those
 * tests and the null-argument test collect messages in a ReportRecorder and check that the data is
 * still right. Exact comparison is used where the arithmetic does not round, and ExpectNear
 * elsewhere.
 */
#include "support/report_recorder.h"
#include "moravel/math/mv_matrix.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using Moravel::Math::ComputeInverse;
using Moravel::Math::ComputeRigidInverse;
using Moravel::Math::CreateRotationMatrix;
using Moravel::Math::CreateScaleMatrix;
using Moravel::Math::CreateTranslationMatrix;
using Moravel::Math::Matrix3;
using Moravel::Math::Matrix4;
using Moravel::Math::MultiplyMatrices;
using Moravel::Math::TransformByMatrix3;
using Moravel::Math::TransformDirection;
using Moravel::Math::TransformPoint;
using Moravel::Math::Transpose;
using Moravel::Math::TypedVector3;
using Moravel::Math::Vector3;
using VantorraTest::ReportRecorder;

namespace
{

const char* const kAliasedProduct =
    "mvExternalError: Invalid parameter; expected result to be different than leftSide and rightSide";
const char* const kAliasedTransform =
    "mvExternalError: Invalid parameter; expected result to be different than inputVector";
// Differs from kAliasedTransform only by the closing full stop. Messages are compared in full, so
// the two cannot share one constant.
const char* const kAliasedMatrix3 =
    "mvExternalError: Invalid parameter; expected result to be different than inputVector.";
const char* const kAliasedRigidInverse =
    "mvExternalError: Invalid parameter, expected result to be different than input.";

// Every entry is different, so a mixed-up index shows in the result. The matrix is singular,
// because row 0 plus row 2 is twice row 1 (1 + 9 = 2 * 5), and so it also serves as a case that
// has no inverse.
const Matrix4 kCounting(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f, 12.0f, 13.0f,
                        14.0f, 15.0f, 16.0f);

// Returns left times right. The result is a fresh matrix, so it never overlaps an operand and no
// aliasing report is made.
Matrix4 Product(const Matrix4& left, const Matrix4& right)
{
    Matrix4 result;
    MultiplyMatrices(&result, &left, &right);
    return result;
}

// Transforms into a separate vector for the same reason as Product.
Vector3 Point(const Vector3& point, const Matrix4& matrix)
{
    Vector3 result;
    TransformPoint(&result, &point, &matrix);
    return result;
}

// The tolerance is absolute, not relative to the size of the entries, so it suits results of
// ordinary size such as a product that should be the identity.
void ExpectNear(const Matrix4& expected, const Matrix4& actual, float tolerance = 1e-5f)
{
    for (int index = 0; index < 16; ++index)
    {
        EXPECT_NEAR(expected.m[index], actual.m[index], tolerance) << "element " << index;
    }
}

void ExpectNear(const Vector3& expected, const Vector3& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Rigid transforms used by several checks: a rotation about a tilted axis followed by a translation.
std::vector<Matrix4> RigidTransforms()
{
    std::vector<Matrix4> transforms;
    // Two of the axes are not of unit length, so the results are rigid only because
    // CreateRotationMatrix normalises its axis.
    const Vector3 axes[] = {Vector3(0.0f, 0.0f, 1.0f), Vector3(1.0f, 2.0f, -0.5f),
                            Vector3(-3.0f, 0.1f, 0.7f)};
    const float angles[] = {0.3f, 2.0f, -1.2f};
    for (int index = 0; index < 3; ++index)
    {
        // The rotation is the left factor and acts first, so the offsets reach the last row
        // unrotated: (-4, 3.5, -7), (6, 3.5, -6) and (16, 3.5, -5).
        transforms.push_back(Product(CreateRotationMatrix(axes[index], angles[index]),
                                     CreateTranslationMatrix(10.0f * index - 4.0f, 3.5f, -7.0f + index)));
    }
    return transforms;
}

} // namespace

TEST(Matrix4, DefaultIsTheIdentity)
{
    const Matrix4 identity;
    for (int index = 0; index < 16; ++index)
    {
        const bool onDiagonal = index == 0 || index == 5 || index == 10 || index == 15;
        EXPECT_EQ(onDiagonal ? 1.0f : 0.0f, identity.m[index]) << "element " << index;
    }
    EXPECT_EQ(identity, Matrix4::Identity());
    static_assert(sizeof(Matrix4) == 16 * sizeof(float), "handed to OpenGL as sixteen floats");
}

TEST(Matrix4, ElementAccessIsRowMajor)
{
    // Row r, column c is entry 4r + c: (0, 1) is entry 1, which holds 2, while (1, 0) is entry 4,
    // which holds 5.
    EXPECT_EQ(2.0f, kCounting(0, 1));
    EXPECT_EQ(5.0f, kCounting(1, 0));
    EXPECT_EQ(13.0f, kCounting(3, 0));
    // Both sides are addresses here: GetData must point at the matrix's own storage, not at a
    // copy.
    EXPECT_EQ(kCounting.m, kCounting.GetData());
}

// Multiplying by 1 and adding zeros does not round, so equality is exact even beside an entry as
// large as 1e6.
TEST(Matrix4, MultiplyingByTheIdentityGivesTheOtherMatrixExactly)
{
    const Matrix4 samples[] = {kCounting, CreateRotationMatrix(Vector3(1.0f, 1.0f, 0.0f), 0.7f),
                               CreateScaleMatrix(2.0f, -3.0f, 0.5f),
                               CreateTranslationMatrix(1e6f, -2.5f, 0.125f)};
    const Matrix4 identity;
    for (const Matrix4& sample : samples)
    {
        EXPECT_EQ(sample, Product(identity, sample));
        EXPECT_EQ(sample, Product(sample, identity));
    }
}

TEST(Matrix4, ProductSumsRowsOfTheLeftTimesColumnsOfTheRight)
{
    const Matrix4 right(2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 3.0f, 0.0f, 0.0f, 0.0f, 0.0f, 4.0f, 0.0f, 1.0f, 2.0f,
                        3.0f, 1.0f);
    const Matrix4 expected(6.0f, 14.0f, 24.0f, 4.0f, 18.0f, 34.0f, 52.0f, 8.0f, 30.0f, 54.0f, 80.0f, 12.0f,
                           42.0f, 74.0f, 108.0f, 16.0f);
    // The first row by hand: 1 * 2 + 4 * 1 = 6, 2 * 3 + 4 * 2 = 14, 3 * 4 + 4 * 3 = 24, and 4 * 1
    // = 4.
    EXPECT_EQ(expected, Product(kCounting, right));
}

// For row vectors p (A B) = (p A) B, so transforms are written from left to right in the order
// they act. Swapping the factors changes where the origin ends up, which is what the two checks
// tell apart.
TEST(Matrix4, ProductAppliesTheLeftSideFirst)
{
    const Matrix4 translate = CreateTranslationMatrix(10.0f, 0.0f, 0.0f);
    const Matrix4 rotate = CreateRotationMatrix(Vector3(0.0f, 0.0f, 1.0f), 1.5707964f);
    const Vector3 origin;

    // Translate, then rotate: the translated point is carried round to (0, 10, 0).
    ExpectNear(Vector3(0.0f, 10.0f, 0.0f), Point(origin, Product(translate, rotate)));
    // Rotate, then translate: the origin does not move under the rotation.
    ExpectNear(Vector3(10.0f, 0.0f, 0.0f), Point(origin, Product(rotate, translate)));

    // Scale then translate, as the 2D renderer stacks them: (1, 1) lands on (12, 22).
    const Matrix4 scaleThenMove =
        Product(CreateScaleMatrix(2.0f, 2.0f, 1.0f), CreateTranslationMatrix(10.0f, 20.0f, 0.0f));
    EXPECT_EQ(Vector3(12.0f, 22.0f, 0.0f), Point(Vector3(1.0f, 1.0f, 0.0f), scaleThenMove));
}

// Passing an operand as the result is reported, yet the product must equal the one computed into
// separate storage.
TEST(Matrix4, MultiplyingIntoAnOperandReportsButStaysCorrect)
{
    const Matrix4 right = CreateScaleMatrix(2.0f, 2.0f, 2.0f);
    const Matrix4 expected = Product(kCounting, right);
    {
        ReportRecorder recorder;
        Matrix4 left = kCounting;
        MultiplyMatrices(&left, &left, &right);
        EXPECT_EQ(std::vector<std::string>({kAliasedProduct}), recorder.Messages());
        EXPECT_EQ(expected, left);
    }
    {
        // Writing straight into the right operand would spoil later sums: entry (0, 1) becomes 2 *
        // 2 = 4, and entry (1, 1) would then read it and give 5 * 4 + 6 * 2 = 32 instead of 12.
        ReportRecorder recorder;
        Matrix4 rightCopy = right;
        MultiplyMatrices(&rightCopy, &kCounting, &rightCopy);
        EXPECT_EQ(std::vector<std::string>({kAliasedProduct}), recorder.Messages());
        EXPECT_EQ(expected, rightCopy);
    }
}

TEST(Matrix4, NullArgumentsAreReportedAndNothingIsWritten)
{
    ReportRecorder recorder;
    Matrix4 result = kCounting;
    MultiplyMatrices(&result, nullptr, &kCounting);
    MultiplyMatrices(nullptr, &kCounting, &kCounting);
    Vector3 point(1.0f, 2.0f, 3.0f);
    TransformPoint(&point, nullptr, &kCounting);
    // Breaks two rules at once, a null matrix and a result that is also the input. Only the null
    // report is expected, so that check has to come first and end the call.
    TransformDirection(&point, &point, nullptr);
    ComputeRigidInverse(&result, nullptr);
    // Besides reporting, this function signals the null argument through its return value.
    EXPECT_FALSE(ComputeInverse(nullptr, &kCounting));
    EXPECT_EQ(std::vector<std::string>({
                  "mvExternalError: Invalid parameter for leftSide, expected valid pointer.",
                  "mvExternalError: Invalid parameter for result, expected valid pointer.",
                  "mvExternalError: Invalid parameter for input, expected valid pointer.",
                  "mvExternalError: Invalid parameter for matrix, expected valid pointer.",
                  "mvExternalError: Invalid parameter for input, expected valid pointer.",
                  "mvExternalError: Invalid parameter for result, expected valid pointer.",
              }),
              recorder.Messages());
    // The outputs must still hold what they held before the calls.
    EXPECT_EQ(kCounting, result);
    EXPECT_EQ(Vector3(1.0f, 2.0f, 3.0f), point);
}

TEST(Matrix4, TransformPointAndDirection)
{
    const Matrix4 m = kCounting;
    Vector3 result;
    const Vector3 origin;
    // A point counts as having w = 1, so the origin picks up the last row (13, 14, 15). A
    // direction has w = 0 and ignores that row, which leaves the origin at zero.
    TransformPoint(&result, &origin, &m);
    EXPECT_EQ(Vector3(13.0f, 14.0f, 15.0f), result);
    TransformDirection(&result, &origin, &m);
    EXPECT_EQ(Vector3(0.0f, 0.0f, 0.0f), result);

    // Row vector times matrix; the fourth column plays no part (no division by w).
    const Vector3 p(1.0f, 2.0f, 3.0f);
    // x is 1 * 1 + 2 * 5 + 3 * 9 + 13 = 51. The direction below leaves out the 13 and gives 38.
    TransformPoint(&result, &p, &m);
    EXPECT_EQ(Vector3(51.0f, 58.0f, 65.0f), result);
    TransformDirection(&result, &p, &m);
    EXPECT_EQ(Vector3(38.0f, 44.0f, 50.0f), result);
}

TEST(Matrix4, TransformingInPlaceReportsButStaysCorrect)
{
    ReportRecorder recorder;
    Vector3 p(1.0f, 2.0f, 3.0f);
    // Each component needs all three inputs. If x were overwritten with 51 before y was computed,
    // y would come out as 51 * 2 + 2 * 6 + 3 * 10 + 14 = 158 instead of 58.
    TransformPoint(&p, &p, &kCounting);
    EXPECT_EQ(Vector3(51.0f, 58.0f, 65.0f), p);
    Vector3 d(1.0f, 2.0f, 3.0f);
    TransformDirection(&d, &d, &kCounting);
    EXPECT_EQ(Vector3(38.0f, 44.0f, 50.0f), d);
    EXPECT_EQ(std::vector<std::string>({kAliasedTransform, kAliasedTransform}), recorder.Messages());
}

// The inputs hold only rotation and translation; scaled, sheared and projective matrices are left
// to ComputeInverse in the tests below.
TEST(Matrix4, RigidInverseUndoesTheTransform)
{
    for (const Matrix4& transform : RigidTransforms())
    {
        Matrix4 inverse;
        ComputeRigidInverse(&inverse, &transform);
        // Checked from both sides, since the two products place their rounding errors in different
        // terms.
        ExpectNear(Matrix4(), Product(inverse, transform));
        ExpectNear(Matrix4(), Product(transform, inverse));
        // The last column is compared without a tolerance: its first three entries must be exactly
        // 0, and the corner must equal the input's.
        EXPECT_EQ(0.0f, inverse.m[3]);
        EXPECT_EQ(0.0f, inverse.m[7]);
        EXPECT_EQ(0.0f, inverse.m[11]);
        EXPECT_EQ(transform.m[15], inverse.m[15]);
    }
}

TEST(Matrix4, RigidInverseOfATranslationNegatesIt)
{
    const Matrix4 translation = CreateTranslationMatrix(3.0f, -4.0f, 5.0f);
    Matrix4 inverse;
    ComputeRigidInverse(&inverse, &translation);
    // With no rotation involved, the inverse merely changes the sign of the offsets, so it can be
    // compared exactly.
    EXPECT_EQ(CreateTranslationMatrix(-3.0f, 4.0f, -5.0f), inverse);
}

TEST(Matrix4, RigidInverseInPlaceReportsButStaysCorrect)
{
    ReportRecorder recorder;
    // Kept apart from the matrix that is overwritten, so there is still an original to multiply
    // the inverse by.
    const Matrix4 transform = RigidTransforms()[1];
    Matrix4 inverse = transform;
    ComputeRigidInverse(&inverse, &inverse);
    EXPECT_EQ(std::vector<std::string>({kAliasedRigidInverse}), recorder.Messages());
    ExpectNear(Matrix4(), Product(inverse, transform));
}

TEST(Matrix4, GeneralInverseHandlesScaleAndShear)
{
    // In turn: a scale, one axis of it mirrored, followed by a rigid transform; a shear with a
    // translation; and a projection.
    const Matrix4 samples[] = {
        Product(CreateScaleMatrix(2.0f, 0.5f, -4.0f), RigidTransforms()[2]),
        Matrix4(1.0f, 0.5f, 0.0f, 0.0f, 0.0f, 1.0f, 0.25f, 0.0f, 0.3f, 0.0f, 2.0f, 0.0f, 7.0f, -8.0f, 9.0f,
                1.0f),
        // A projection: the last column is not (0, 0, 0, 1).
        Matrix4(1.19f, 0.0f, 0.0f, 0.0f, 0.0f, 2.11f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f, -1.0f, 0.0f, 0.0f, -0.2f,
                0.0f),
    };
    for (const Matrix4& sample : samples)
    {
        Matrix4 inverse;
        ASSERT_TRUE(ComputeInverse(&inverse, &sample));
        // Ten times looser than the default, as elimination on scaled or sheared input gathers
        // more rounding error than a rigid inverse.
        ExpectNear(Matrix4(), Product(sample, inverse), 1e-4f);
        ExpectNear(Matrix4(), Product(inverse, sample), 1e-4f);
    }

    Matrix4 inPlace = samples[1];
    // Result and input may be the same matrix here, and the answer must still be right.
    ASSERT_TRUE(ComputeInverse(&inPlace, &inPlace));
    ExpectNear(Matrix4(), Product(samples[1], inPlace), 1e-4f);
}

// No fixed limit on the determinant could sort these cases: a uniform scale of 0.02 has a
// determinant of only 0.000008 and is invertible, while one of 5000 has 1.25e11. What counts is
// how small a pivot is beside the matrix's own entries, so one axis at 1e-5 beside 1 passes and
// one at 1e-13 does not.
TEST(Matrix4, GeneralInverseJudgesSingularityByTheMatrixsOwnSize)
{
    struct Case
    {
        const char* name;
        Matrix4 input;
        // The return value expected from ComputeInverse, which also selects the check made on the
        // result.
        bool invertible;
    };
    // The pivot must be chosen by absolute value. In the case with a negative largest entry the
    // first column is 0, -5, -1, -2: by signed comparison 0 would win and the matrix would look
    // singular, while by size -5 is taken. The quarter turns need the same care, as a zero on the
    // diagonal forces a row swap.
    const Case cases[] = {
        {"flattened axis", CreateScaleMatrix(1.0f, 0.0f, 1.0f), false},
        {"dependent rows", kCounting, false},
        {"flattened after a turn", Product(CreateScaleMatrix(1.0f, 0.0f, 1.0f), RigidTransforms()[2]), false},
        {"not finite", CreateScaleMatrix(std::nanf(""), 1.0f, 1.0f), false},
        {"infinite", CreateScaleMatrix(INFINITY, 1.0f, 1.0f), false},
        // Determinants far below any fixed limit, each with a good inverse.
        {"a prop scaled to 0.02", CreateScaleMatrix(0.02f, 0.02f, 0.02f), true},
        {"one axis scaled to 1e-5", CreateScaleMatrix(0.00001f, 1.0f, 1.0f), true},
        {"small, turned and placed",
         Product(Product(CreateScaleMatrix(0.02f, 0.01f, 0.02f), RigidTransforms()[2]),
                 CreateTranslationMatrix(30.0f, -4.0f, 50.0f)),
         true},
        {"large", CreateScaleMatrix(5000.0f, 5000.0f, 5000.0f), true},
        // Zeros on the diagonal: the pivot is the entry of largest size, a negative one among them.
        {"quarter turn about x", Matrix4(1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1), true},
        {"quarter turn back about x", Matrix4(1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1), true},
        {"quarter turn about y", Matrix4(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1), true},
        {"quarter turn back about y", Matrix4(0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1), true},
        {"quarter turn about z", Matrix4(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), true},
        {"quarter turn back about z", Matrix4(0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), true},
        {"quarter turn about z, placed",
         Product(CreateRotationMatrix(Vector3(0, 0, 1), 1.5707964f),
                 CreateTranslationMatrix(-30.0f, 4.0f, 12.0f)),
         true},
        {"rows swapped, negative entries", Matrix4(0, 0, -1, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 1), true},
        {"largest of a column negative", Matrix4(0, 2, 1, 0, -5, 1, 0, 0, -1, 0, 3, 0, -2, 3, 1, 1), true},
        {"nearly flattened after a quarter turn",
         Product(CreateScaleMatrix(1.0f, 1e-13f, 1.0f),
                 Matrix4(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)),
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Filled with something that is neither the identity nor the input, so a call that left
        // the result untouched would fail either check.
        Matrix4 result = CreateTranslationMatrix(1.0f, 2.0f, 3.0f);
        EXPECT_EQ(c.invertible, ComputeInverse(&result, &c.input));
        if (c.invertible)
        {
            // Inverse first: the other order cancels large float terms in the translation row.
            ExpectNear(Matrix4(), Product(result, c.input), 1e-4f);
        }
        else
        {
            // On failure the result becomes a copy of the input. The bytes are compared because
            // one input holds a NaN, which would make an ordinary comparison fail even for a
            // perfect copy.
            EXPECT_EQ(0, std::memcmp(c.input.m, result.m, sizeof(result.m)));
        }
    }
}

TEST(Matrix4, TransposeSwapsRowsAndColumns)
{
    // Entry 4r + c moves to 4c + r: the 2 at index 1 goes to index 4, and the 5 takes its place.
    const Matrix4 expected(1.0f, 5.0f, 9.0f, 13.0f, 2.0f, 6.0f, 10.0f, 14.0f, 3.0f, 7.0f, 11.0f, 15.0f, 4.0f,
                           8.0f, 12.0f, 16.0f);
    EXPECT_EQ(expected, Transpose(kCounting));
    EXPECT_EQ(kCounting, Transpose(Transpose(kCounting)));
}

TEST(Matrix4, RowGivesTheFirstThreeEntriesOfARow)
{
    const Matrix4 matrix(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f, 12.0f, 13.0f,
                         14.0f, 15.0f, 16.0f);
    // The fourth entry is dropped: row 0 is (1, 2, 3, 4) and gives (1, 2, 3).
    EXPECT_EQ(Vector3(1.0f, 2.0f, 3.0f), Row(matrix, 0));
    EXPECT_EQ(Vector3(5.0f, 6.0f, 7.0f), Row(matrix, 1));
    EXPECT_EQ(Vector3(9.0f, 10.0f, 11.0f), Row(matrix, 2));
    EXPECT_EQ(Vector3(13.0f, 14.0f, 15.0f), Row(matrix, 3));
    // Row 3 of a transform is where it moves the origin.
    EXPECT_EQ(Vector3(-1.0f, 2.5f, 7.0f), Row(CreateTranslationMatrix(-1.0f, 2.5f, 7.0f), 3));
}

TEST(Matrix4, TranslationAndScaleMatrices)
{
    // The offsets belong at indices 12 to 14, the last row, where a row vector picks them up. The
    // scale factors below go on the diagonal, with the corner left at 1.
    EXPECT_EQ(Matrix4(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 4.0f, 5.0f,
                      6.0f, 1.0f),
              CreateTranslationMatrix(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(Matrix4(4.0f, 0.0f, 0.0f, 0.0f, 0.0f, 5.0f, 0.0f, 0.0f, 0.0f, 0.0f, 6.0f, 0.0f, 0.0f, 0.0f,
                      0.0f, 1.0f),
              CreateScaleMatrix(4.0f, 5.0f, 6.0f));
}

// A row vector along x picks out row 0 of the matrix, so a quarter turn about z must have (0, 1,
// 0) there. Code that treats points as column vectors would see the same matrix turn the other
// way.
TEST(Matrix4, RotationIsRightHandedForRowVectors)
{
    struct Case
    {
        const char* name;
        Vector3 axis;
        Vector3 point;
        Vector3 expected;
    };
    // In radians, the float nearest to pi / 2. Its cosine is not exactly 0, hence the comparison
    // with a tolerance.
    const float quarter = 1.5707964f;
    const Case cases[] = {
        {"about z, x goes to y", Vector3(0.0f, 0.0f, 1.0f), Vector3(1.0f, 0.0f, 0.0f),
         Vector3(0.0f, 1.0f, 0.0f)},
        {"about x, y goes to z", Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f),
         Vector3(0.0f, 0.0f, 1.0f)},
        {"about y, z goes to x", Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f),
         Vector3(1.0f, 0.0f, 0.0f)},
        {"axis length does not matter", Vector3(0.0f, 0.0f, 5.0f), Vector3(1.0f, 0.0f, 0.0f),
         Vector3(0.0f, 1.0f, 0.0f)},
        {"points on the axis stay", Vector3(1.0f, 1.0f, 1.0f), Vector3(2.0f, 2.0f, 2.0f),
         Vector3(2.0f, 2.0f, 2.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectNear(c.expected, Point(c.point, CreateRotationMatrix(c.axis, quarter)));
    }
}

TEST(Matrix4, HalfTurnAboutXIsComputedInSinglePrecision)
{
    // The sine of the float nearest to pi is not zero, and the engine's fixed matrices carry that residue.
    const Matrix4 expected(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f, -8.742278e-8f, 0.0f, 0.0f, 8.742278e-8f,
                           -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    // This float lies slightly above pi, so its sine is about -8.74e-8. That value goes to row 1,
    // column 2, and its negative to row 2, column 1.
    const Matrix4 rotation = CreateRotationMatrix(Vector3(1.0f, 0.0f, 0.0f), 3.1415927f);
    for (int index = 0; index < 16; ++index)
    {
        // The allowance shrinks with the size of the value, so a residue rounded to 0 would fail
        // here, though a fixed tolerance of 1e-5 would let it pass.
        EXPECT_FLOAT_EQ(expected.m[index], rotation.m[index]) << "element " << index;
    }
}

// A zero axis has no direction to normalise, and the result must not turn into NaN. The terms that
// depend on the axis vanish and leave the cosine on the diagonal, so an angle of 1 shrinks points
// to about 0.54 of their length instead of turning them.
TEST(Matrix4, RotationAboutAZeroAxisOnlyScalesByTheCosine)
{
    const float angle = 1.0f;
    const Matrix4 rotation = CreateRotationMatrix(Vector3(0.0f, 0.0f, 0.0f), angle);
    const float c = std::cos(angle);
    EXPECT_EQ(Matrix4(c, 0.0f, 0.0f, 0.0f, 0.0f, c, 0.0f, 0.0f, 0.0f, 0.0f, c, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f),
              rotation);
}

TEST(Matrix3, DefaultIsTheIdentityAndTransformUsesRows)
{
    const Matrix3 identity;
    for (int index = 0; index < 9; ++index)
    {
        // In a 3 x 3 matrix stored by rows, the diagonal is at indices 0, 4 and 8, the multiples
        // of 4. The elements are doubles, unlike the floats of Matrix4.
        EXPECT_EQ(index % 4 == 0 ? 1.0 : 0.0, identity.m[index]) << "element " << index;
    }

    const Matrix3 matrix(1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0);
    EXPECT_EQ(6.0, matrix(1, 2));
    const TypedVector3<double> input(1.0, 0.5, -1.0);
    TypedVector3<double> result;
    // The matrix comes before the input here, while TransformPoint takes the input first. The
    // vector is treated as a column, the opposite of Matrix4: the first component is 1 * 1 + 2 *
    // 0.5 + 3 * -1 = -1.
    TransformByMatrix3(&result, &matrix, &input);
    // Component i is row i dotted with the input.
    EXPECT_EQ(TypedVector3<double>(-1.0, 0.5, 2.0), result);
}

TEST(Matrix3, TransformInPlaceReportsButStaysCorrect)
{
    ReportRecorder recorder;
    // Swaps x and y and doubles z. If x were overwritten with 4 too early, y would read it and
    // become 4 instead of 3.
    const Matrix3 matrix(0.0, 1.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 2.0);
    TypedVector3<double> v(3.0, 4.0, 5.0);
    TransformByMatrix3(&v, &matrix, &v);
    EXPECT_EQ(std::vector<std::string>({kAliasedMatrix3}), recorder.Messages());
    EXPECT_EQ(TypedVector3<double>(4.0, 3.0, 10.0), v);
}
