/*
 * Pins down the arithmetic of the two- and three-component vectors and the exact reports their
 * pointer-based functions make on bad arguments. Numeric tests feed small tables through a
 * function and compare with values worked out by hand. Misuse tests create a ReportRecorder before
 * the call, then compare the recorded messages as a complete ordered list, so an extra, missing or
 * reordered report fails as well. The later tests tie the value-returning forms to the pointer
 * forms, which must agree on the numbers but differ in reporting.
 */
#include "moravel/math/mv_vector.h"
#include "support/motion_helpers.h"
#include "support/report_recorder.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using Moravel::Math::AngleBetween;
using Moravel::Math::CrossProduct;
using Moravel::Math::DotProduct;
using Moravel::Math::Magnitude;
using Moravel::Math::Normalize;
using Moravel::Math::TypedVector3;
using Moravel::Math::Vector2;
using Moravel::Math::Vector3;
using VantorraTest::ExpectVector;
using VantorraTest::ReportRecorder;

namespace
{

// These texts are compared whole, so a change of wording or punctuation in a report has to be
// repeated here.
const char* const kNullResult = "mvExternalError: Invalid parameter for result, expected valid pointer.";
const char* const kNullInput = "mvExternalError: Invalid parameter for input, expected valid pointer.";
const char* const kNullLeft = "mvExternalError: Invalid parameter for leftSide, expected valid pointer.";
const char* const kNullRight = "mvExternalError: Invalid parameter for rightSide, expected valid pointer.";
const char* const kSameOperands =
    "mvExternalError: Invalid parameter; expected leftSide to be different from rightSide.";
const char* const kAliasedResult =
    "Invalid parameter; expected result to be different than leftSide and rightSide";

} // namespace

TEST(Vector, DefaultsToZeroAndKeepsFieldOrder)
{
    const Vector3 zero;
    EXPECT_EQ(Vector3(0.0f, 0.0f, 0.0f), zero);
    EXPECT_EQ(Vector2(0.0f, 0.0f), Vector2());

    // Renderers and file readers rely on the plain float layout.
    static_assert(sizeof(Vector2) == 2 * sizeof(float));
    // Padding or an extra member would change the size and stop the build here, before code that
    // walks the floats could misread them.
    static_assert(sizeof(Vector3) == 3 * sizeof(float));
    const Vector3 v(1.0f, 2.0f, 3.0f);
    const float* asArray = &v.x;
    EXPECT_EQ(2.0f, asArray[1]);
    EXPECT_EQ(3.0f, asArray[2]);
}

TEST(Vector, Vector2ArithmeticIsComponentWise)
{
    const Vector2 a(1.0f, -2.0f);
    const Vector2 b(4.0f, 8.0f);
    EXPECT_EQ(Vector2(5.0f, 6.0f), a + b);
    EXPECT_EQ(Vector2(-3.0f, -10.0f), a - b);
    EXPECT_EQ(Vector2(3.0f, -6.0f), a * 3.0f);
    EXPECT_EQ(Vector2(3.0f, -6.0f), 3.0f * a);
    EXPECT_EQ(Vector2(2.0f, 4.0f), b / 2.0f);
    // The product of two vectors multiplies matching components, giving (4, -16); the sum of
    // products, -12 here, is the job of DotProduct.
    EXPECT_EQ(Vector2(4.0f, -16.0f), a * b);
    EXPECT_EQ(Vector2(-1.0f, 2.0f), -a);
    EXPECT_NE(a, b);

    // Runs the compound operators in sequence on one object: (1, -2) becomes (5, 6), then (4, 5),
    // then (8, 10) and finally (2, 2.5). These values are exact in binary, so no tolerance is
    // needed.
    Vector2 c = a;
    c += b;
    c -= Vector2(1.0f, 1.0f);
    c *= 2.0f;
    c /= 4.0f;
    EXPECT_EQ(Vector2(2.0f, 2.5f), c);
}

TEST(Vector, Vector3ArithmeticIsComponentWise)
{
    const Vector3 a(1.0f, -2.0f, 3.0f);
    const Vector3 b(4.0f, 8.0f, -6.0f);
    EXPECT_EQ(Vector3(5.0f, 6.0f, -3.0f), a + b);
    EXPECT_EQ(Vector3(-3.0f, -10.0f, 9.0f), a - b);
    EXPECT_EQ(Vector3(2.0f, -4.0f, 6.0f), a * 2.0f);
    EXPECT_EQ(Vector3(2.0f, -4.0f, 6.0f), 2.0f * a);
    EXPECT_EQ(Vector3(2.0f, 4.0f, -3.0f), b / 2.0f);
    EXPECT_EQ(Vector3(4.0f, -16.0f, -18.0f), a * b);
    EXPECT_EQ(Vector3(-1.0f, 2.0f, -3.0f), -a);
    EXPECT_NE(a, b);
}

TEST(Vector, DotProductAndMagnitude)
{
    // 1 * 4 + -2 * 8 + 3 * -2 = 4 - 16 - 6 = -18.
    EXPECT_EQ(-18.0f, DotProduct(Vector3(1.0f, -2.0f, 3.0f), Vector3(4.0f, 8.0f, -2.0f)));
    EXPECT_EQ(11.0f, DotProduct(Vector2(1.0f, 2.0f), Vector2(3.0f, 4.0f)));

    // The squares add up to 9 + 16 + 144 = 169 and 9 + 16 = 25, so the roots are the whole numbers
    // 13 and 5.
    const Vector3 v3(3.0f, 4.0f, 12.0f);
    const Vector2 v2(-3.0f, 4.0f);
    EXPECT_FLOAT_EQ(13.0f, Magnitude(&v3));
    EXPECT_FLOAT_EQ(5.0f, Magnitude(&v2));

    // A detour through float would be off by far more than the few last-place units that the
    // double comparison accepts.
    const TypedVector3<double> precise(1.0, 1.0, 1.0);
    EXPECT_DOUBLE_EQ(std::sqrt(3.0), Magnitude(&precise));
}

TEST(Vector, MagnitudeOfNullReportsAndGivesZero)
{
    // The recorder has to exist before the first call. Both calls return normally after reporting,
    // so the two messages pile up in one list. The casts choose which vector type the null pointer
    // stands for.
    ReportRecorder recorder;
    EXPECT_EQ(0.0f, Magnitude(static_cast<const Vector3*>(nullptr)));
    EXPECT_EQ(0.0f, Magnitude(static_cast<const Vector2*>(nullptr)));
    EXPECT_EQ(std::vector<std::string>({kNullInput, kNullInput}), recorder.Messages());
}

TEST(Vector, NormalizeScalesToUnitLengthOrZero)
{
    struct Case
    {
        const char* name;
        Vector3 input;
        Vector3 expected;
    };
    // The length must be greater than 0.00001 for a direction to exist: exactly that length still
    // gives the zero vector, while 0.00002 already gives a full unit vector. Callers therefore
    // have to expect a zero result for very short input.
    const Case cases[] = {
        {"zero stays zero", Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f)},
        {"too short to have a direction", Vector3(1e-6f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f)},
        {"exactly at the threshold", Vector3(0.00001f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f)},
        {"just above the threshold", Vector3(0.0f, 0.00002f, 0.0f), Vector3(0.0f, 1.0f, 0.0f)},
        {"3-4-5 triangle", Vector3(3.0f, 4.0f, 0.0f), Vector3(0.6f, 0.8f, 0.0f)},
        {"negative axis", Vector3(0.0f, 0.0f, -2.0f), Vector3(0.0f, 0.0f, -1.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts from a value no row expects, so the zero rows prove that zero was written and not
        // just left in place.
        Vector3 result(9.0f, 9.0f, 9.0f);
        Normalize(&result, &c.input);
        ExpectVector(c.expected, result, 1e-6f);
    }
}

TEST(Vector, NormalizeInPlaceIsAllowed)
{
    Vector3 v(0.0f, 5.0f, 0.0f);
    // Input and output are the same object, so the length, 5, has to be known before the first
    // component is overwritten.
    Normalize(&v, &v);
    EXPECT_EQ(Vector3(0.0f, 1.0f, 0.0f), v);
}

TEST(Vector, NormalizeWithNullArgumentsReportsAndWritesNothing)
{
    ReportRecorder recorder;
    const Vector3 input(1.0f, 0.0f, 0.0f);
    Normalize(static_cast<Vector3*>(nullptr), &input);
    EXPECT_EQ(std::vector<std::string>({kNullResult}), recorder.Messages());

    // A null input is reported here and once more by the magnitude it needs.
    recorder.Clear();
    // The sevens must survive: on a null input the output is left as it was, not cleared.
    Vector3 result(7.0f, 7.0f, 7.0f);
    Normalize(&result, static_cast<const Vector3*>(nullptr));
    EXPECT_EQ(std::vector<std::string>({kNullInput, kNullInput}), recorder.Messages());
    EXPECT_EQ(Vector3(7.0f, 7.0f, 7.0f), result);
}

TEST(Vector, CrossProductFollowsTheRightHandRule)
{
    struct Case
    {
        const char* name;
        Vector3 left;
        Vector3 right;
        Vector3 expected;
    };
    // Swapping the operands flips the sign, as the first two rows show. The general row works out
    // as (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3).
    const Case cases[] = {
        {"x cross y is z", Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f)},
        {"y cross x is minus z", Vector3(0.0f, 1.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f),
         Vector3(0.0f, 0.0f, -1.0f)},
        {"y cross z is x", Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), Vector3(1.0f, 0.0f, 0.0f)},
        {"z cross x is y", Vector3(0.0f, 0.0f, 1.0f), Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f)},
        {"general", Vector3(1.0f, 2.0f, 3.0f), Vector3(4.0f, 5.0f, 6.0f), Vector3(-3.0f, 6.0f, -3.0f)},
        {"parallel gives zero", Vector3(2.0f, 2.0f, 2.0f), Vector3(1.0f, 1.0f, 1.0f),
         Vector3(0.0f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vector3 result;
        CrossProduct(&result, &c.left, &c.right);
        EXPECT_EQ(c.expected, result);
    }
}

TEST(Vector, CrossProductWorksInDoublePrecision)
{
    const TypedVector3<double> left(1.0, 2.0, 3.0);
    const TypedVector3<double> right(4.0, 5.0, 6.0);
    TypedVector3<double> result;
    CrossProduct(&result, &left, &right);
    EXPECT_EQ(TypedVector3<double>(-3.0, 6.0, -3.0), result);
}

TEST(Vector, CrossProductReportsEveryProblemInOrder)
{
    ReportRecorder recorder;
    // A bare nullptr carries no component type, so float is spelled out. The call checks every
    // argument before it gives up, hence five messages from one call.
    CrossProduct<float>(nullptr, nullptr, nullptr);
    // Null pointers are also equal to each other, so the identity checks fire as well.
    EXPECT_EQ(std::vector<std::string>({kNullResult, kNullLeft, kNullRight, kSameOperands, kAliasedResult}),
              recorder.Messages());

    recorder.Clear();
    const Vector3 v(1.0f, 2.0f, 3.0f);
    Vector3 result;
    // Output, left operand and null are three different pointers, so neither identity check fires
    // and the null right side is the sole report.
    CrossProduct(&result, &v, static_cast<const Vector3*>(nullptr));
    EXPECT_EQ(std::vector<std::string>({kNullRight}), recorder.Messages());
    EXPECT_EQ(Vector3(), result);
}

TEST(Vector, CrossProductOfAVectorWithItselfReportsAndGivesZero)
{
    ReportRecorder recorder;
    const Vector3 v(1.0f, 2.0f, 3.0f);
    // The fives show that the calculation still runs after this report: each component becomes a
    // difference of equal products, such as 2 * 3 - 3 * 2 = 0.
    Vector3 result(5.0f, 5.0f, 5.0f);
    CrossProduct(&result, &v, &v);
    EXPECT_EQ(std::vector<std::string>({kSameOperands}), recorder.Messages());
    EXPECT_EQ(Vector3(0.0f, 0.0f, 0.0f), result);
}

TEST(Vector, CrossProductIntoAnOperandReportsButStaysCorrect)
{
    ReportRecorder recorder;
    Vector3 left(1.0f, 2.0f, 3.0f);
    const Vector3 right(4.0f, 5.0f, 6.0f);
    // The result goes into the left operand, so the operands must be read before anything is
    // stored. If x were written first, y would come out as 3 * 4 - (-3) * 6 = 30 instead of 6.
    CrossProduct(&left, &left, &right);
    EXPECT_EQ(std::vector<std::string>({kAliasedResult}), recorder.Messages());
    EXPECT_EQ(Vector3(-3.0f, 6.0f, -3.0f), left);
}

// The value forms give exactly what the pointer forms write, zero and near-zero vectors included, and
// never report: their operands are their own copies.
TEST(Vector, ValueFormsMatchThePointerFormsWithoutReports)
{
    struct Case
    {
        const char* name;
        Vector3 value;
        Vector3 other;
        float length;
        Vector3 unit;
        Vector3 cross;
    };
    // The shortness threshold applies to the unit vector alone. A vector of length 0.000001 has a
    // zero unit vector, yet its length and cross product keep their small values.
    const Case cases[] = {
        {"zero", Vector3(), Vector3(1.0f, 0.0f, 0.0f), 0.0f, Vector3(), Vector3()},
        {"too short to have a direction", Vector3(0.0f, 1e-6f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), 1e-6f,
         Vector3(), Vector3(1e-6f, 0.0f, 0.0f)},
        {"exactly at the threshold", Vector3(0.0f, 0.0f, 0.00001f), Vector3(0.0f, 1.0f, 0.0f), 0.00001f,
         Vector3(), Vector3(-0.00001f, 0.0f, 0.0f)},
        {"just above the threshold", Vector3(-0.00002f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), 0.00002f,
         Vector3(-1.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -0.00002f)},
        {"3-4-5 triangle", Vector3(3.0f, 4.0f, 0.0f), Vector3(0.0f, 0.0f, 2.0f), 5.0f,
         Vector3(0.6f, 0.8f, 0.0f), Vector3(8.0f, -6.0f, 0.0f)},
        {"general", Vector3(1.0f, 2.0f, 3.0f), Vector3(4.0f, 5.0f, 6.0f), std::sqrt(14.0f),
         Vector3(1.0f, 2.0f, 3.0f) / std::sqrt(14.0f), Vector3(-3.0f, 6.0f, -3.0f)},
        {"crossed with itself", Vector3(1.0f, 2.0f, 3.0f), Vector3(1.0f, 2.0f, 3.0f), std::sqrt(14.0f),
         Vector3(1.0f, 2.0f, 3.0f) / std::sqrt(14.0f), Vector3()},
    };
    // One recorder spans the whole loop, so the empty list checked at the end covers the pointer
    // calls as well as the value calls.
    ReportRecorder recorder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(c.length, Length(c.value));
        // Exact equality on purpose: both forms must give the same float, not merely a close one.
        EXPECT_EQ(Magnitude(&c.value), Length(c.value));

        const Vector3 unit = Normalized(c.value);
        ExpectVector(c.unit, unit, 1e-6f);
        Vector3 written(9.0f, 9.0f, 9.0f);
        Normalize(&written, &c.value);
        EXPECT_EQ(written, unit);

        const Vector3 cross = Cross(c.value, c.other);
        ExpectVector(c.cross, cross, 1e-6f);
        // In the row crossed with itself, value and other hold equal numbers but are separate
        // objects. The operand check compares addresses, so the pointer form stays silent here
        // too.
        CrossProduct(&written, &c.value, &c.other);
        EXPECT_EQ(written, cross);
    }
    // The same object on both sides is a vector crossed with itself, not a misuse.
    const Vector3 same(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(Vector3(), Cross(same, same));
    EXPECT_EQ(std::vector<std::string>(), recorder.Messages());
}

TEST(Vector, ValueFormsWorkInDoublePrecision)
{
    const TypedVector3<double> value(0.0, 3.0, 4.0);
    EXPECT_DOUBLE_EQ(5.0, Length(value));
    EXPECT_EQ(TypedVector3<double>(0.0, 0.6, 0.8), Normalized(value));
    // The threshold is the same in double precision: 0.000001 is below 0.00001 and gives zero.
    EXPECT_EQ(TypedVector3<double>(), Normalized(TypedVector3<double>(0.0, 0.0, 1e-6)));
    EXPECT_EQ(TypedVector3<double>(-3.0, 6.0, -3.0),
              Cross(TypedVector3<double>(1.0, 2.0, 3.0), TypedVector3<double>(4.0, 5.0, 6.0)));
}

TEST(Vector, AngleBetween)
{
    struct Case
    {
        const char* name;
        Vector3 a;
        Vector3 b;
        float expected;
    };
    const float pi = 3.14159265f;
    // An angle of 0 is also the answer when there is no usable direction. In the row with two tiny
    // vectors each length is 0.001, enough for Normalize, but their product is 0.000001 and the
    // result is 0 although the vectors are perpendicular.
    const Case cases[] = {
        {"perpendicular", Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), pi / 2.0f},
        {"same direction, different lengths", Vector3(2.0f, 0.0f, 0.0f), Vector3(5.0f, 0.0f, 0.0f), 0.0f},
        {"opposite", Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, 0.0f, -3.0f), pi},
        {"forty-five degrees", Vector3(1.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 0.0f), pi / 4.0f},
        {"zero vector", Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), 0.0f},
        {"both tiny", Vector3(0.001f, 0.0f, 0.0f), Vector3(0.0f, 0.001f, 0.0f), 0.0f},
        // Rounding puts the cosine just past 1; the clamp keeps acos defined.
        {"nearly parallel", Vector3(0.1f, 0.2f, 0.3f), Vector3(0.3f, 0.6f, 0.9f), 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const float angle = AngleBetween(&c.a, &c.b);
        EXPECT_FALSE(std::isnan(angle));
        // The tolerance is wide because acos is steep near 1: a cosine one float step below 1
        // already gives about 0.00035 radians.
        EXPECT_NEAR(c.expected, angle, 1e-3f);
    }
}

TEST(Vector, AngleBetweenNullReportsAndGivesZero)
{
    ReportRecorder recorder;
    const Vector3 v(1.0f, 0.0f, 0.0f);
    // The 0 returned for a null pointer equals the angle between parallel vectors, so the report
    // is what tells the two apart.
    EXPECT_EQ(0.0f, AngleBetween(&v, nullptr));
    EXPECT_EQ(std::vector<std::string>({kNullInput}), recorder.Messages());
}
