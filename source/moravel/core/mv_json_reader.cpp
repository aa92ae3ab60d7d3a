// JSON text to DynamicStructure in one pass: nlohmann's lexer and parser drive the events below,
// which build our values directly, with no intermediate document tree.

#include "moravel/core/mv_dynamic_structure.h"
#include "moravel/core/mv_json_file.h"

#include <exception>
#include <iterator>
#include <nlohmann/json.hpp>
#include <vector>

namespace Moravel
{
namespace Core
{

namespace
{

const char* const kNilElementReport = "Cannot push a Nil value into an array.\n";

// Builds the value of one document from the parser's events. Elements of open arrays wait on one
// shared stack, so each array is allocated once at its final size when it closes; members go
// straight into their structure. Empty arrays and structures read as Nil, integers keep their low
// 32 bits read as a signed value, and a repeated key keeps its last value.
class TreeBuilder
{
public:
    using json = nlohmann::json;

    TreeBuilder()
    {
        mOpen.reserve(16);
        mElements.reserve(64);
    }

    bool null() { return Place(); }
    bool boolean(bool value) { return Place(value); }
    bool number_integer(json::number_integer_t value) { return PlaceInteger(static_cast<uint64>(value)); }
    bool number_unsigned(json::number_unsigned_t value) { return PlaceInteger(value); }
    bool number_float(json::number_float_t value, const json::string_t&)
    {
        return Place(static_cast<float>(value));
    }
    // Copied, not moved: the lexer keeps its buffer for the next token.
    bool string(json::string_t& value) { return Place(static_cast<const String&>(value)); }
    bool binary(json::binary_t&) { return false; }

    bool start_object(std::size_t) { return Open(false); }
    bool key(json::string_t& name)
    {
        OpenContainer& structure = mOpen.back();
        if (structure.value.IsNil())
        {
            structure.value = DynamicStructure::EmptyStructure();
        }
        const auto inserted = structure.value.GetStructure().try_emplace(name);
        if (!inserted.second)
        {
            inserted.first->second.Clear();
            mRepeatedKey = true;
        }
        structure.member = &inserted.first->second;
        return true;
    }
    bool end_object() { return Close(); }

    bool start_array(std::size_t) { return Open(true); }
    bool end_array()
    {
        OpenContainer& array = mOpen.back();
        const size_t count = mElements.size() - array.firstElement;
        if (count > 0)
        {
            const auto first = mElements.begin() + static_cast<std::ptrdiff_t>(array.firstElement);
            array.value = DynamicStructure::EmptyArray();
            DynamicStructure::ArrayContainer& elements = array.value.GetArray();
            elements.reserve(count);
            elements.insert(elements.end(), std::make_move_iterator(first), std::make_move_iterator(mElements.end()));
            mElements.erase(first, mElements.end());
        }
        return Close();
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    // The finished document. Each Nil array element is reported as pushing one would be; in
    // throw-on-error mode the first report leaves as an exception.
    DynamicStructure Finish()
    {
        const size_t nilElements = mRepeatedKey ? CountNilElements(mRoot) : mNilElements;
        for (size_t report = 0; report < nilElements; ++report)
        {
            Error::ReportError(__FILE__, __LINE__, "%s", kNilElementReport);
        }
        return std::move(mRoot);
    }

private:
    struct OpenContainer
    {
        DynamicStructure value;
        // Arrays: where their elements start on the element stack.
        size_t firstElement = 0;
        // Structures: the member whose value comes next (map nodes never move).
        DynamicStructure* member = nullptr;
        bool isArray = false;
    };

    // A value of any kind nested deeper than the limit ends the parse.
    bool IsWithinNestingLimit() const { return mOpen.size() <= static_cast<size_t>(kMaxJsonNestingDepth); }

    bool PlaceInteger(uint64 bits)
    {
        return Place(static_cast<int32>(static_cast<uint32>(bits)));
    }

    // Makes the value where it belongs, from the arguments of one of its constructors.
    template <typename... Arguments> bool Place(Arguments&&... arguments)
    {
        if (!IsWithinNestingLimit())
        {
            return false;
        }
        if (mOpen.empty())
        {
            mRoot = DynamicStructure(std::forward<Arguments>(arguments)...);
        }
        else if (mOpen.back().isArray)
        {
            mElements.emplace_back(std::forward<Arguments>(arguments)...);
            mNilElements += mElements.back().IsNil() ? 1 : 0;
        }
        else
        {
            *mOpen.back().member = DynamicStructure(std::forward<Arguments>(arguments)...);
        }
        return true;
    }

    bool Open(bool isArray)
    {
        if (!IsWithinNestingLimit())
        {
            return false;
        }
        mOpen.emplace_back();
        mOpen.back().isArray = isArray;
        mOpen.back().firstElement = mElements.size();
        return true;
    }

    bool Close()
    {
        DynamicStructure finished = std::move(mOpen.back().value);
        if (finished.IsNil())
        {
            finished = DynamicStructure::NilFromEmptyContainer(mOpen.back().isArray);
        }
        mOpen.pop_back();
        return Place(std::move(finished));
    }

    // A repeated key drops the earlier value, and any Nil elements inside it with it.
    static size_t CountNilElements(const DynamicStructure& value)
    {
        size_t count = 0;
        if (value.IsArray())
        {
            for (const DynamicStructure& element : value.GetArray())
            {
                count += element.IsNil() ? 1 : CountNilElements(element);
            }
        }
        else if (value.IsStructure())
        {
            for (const auto& member : value.GetStructure())
            {
                count += CountNilElements(member.second);
            }
        }
        return count;
    }

    std::vector<OpenContainer> mOpen;
    std::vector<DynamicStructure> mElements;
    DynamicStructure mRoot;
    size_t mNilElements = 0;
    bool mRepeatedKey = false;
};

} // namespace

DynamicStructure ParseJson(const String& text)
{
    try
    {
        TreeBuilder builder;
        if (!nlohmann::json::sax_parse(text, &builder))
        {
            return SharedNil();
        }
        return builder.Finish();
    }
    catch (const std::exception&)
    {
        return SharedNil();
    }
}

} // namespace Core
} // namespace Moravel
