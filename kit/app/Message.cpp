/*
 * Stores named lists of typed values and looks them up by name, type code and index. The typed
 * adders go through one template that finds or creates the field and appends to it. The finders go
 * through a matching template, or through FindData where the caller wants a pointer into the
 * stored value instead of a copy. Fields stay in the order they were created, with unique names.
 * Pointers given out by FindData, FindString and GetInfo point into this storage, so treat them as
 * lost once the message is changed or destroyed.
 */
#include "kit/app/Message.h"

#include <cstdio>
#include <cstring>

BMessage::BMessage()
    : what(0)
{
}

BMessage::BMessage(uint32 command)
    : what(command)
{
}

// A copy carries the code and the fields; where the original was to be
// delivered is the business of whoever posts the copy.
BMessage::BMessage(const BMessage& other)
    : what(other.what)
    , m_fields(other.m_fields)
{
}

// As with the copy constructor, the delivery target is not carried over: the message assigned to
// keeps its own m_targetToken and m_toPreferred.
BMessage& BMessage::operator=(const BMessage& other)
{
    if (this != &other) {
        what = other.what;
        m_fields = other.m_fields;
    }
    return *this;
}

BMessage::~BMessage() = default;

// A linear search by exact, case-sensitive name. The pointer it gives points into m_fields, so
// adding or removing a field can invalidate it.
BMessage::Field* BMessage::FieldNamed(const char* name)
{
    // Comparing a std::string with a null pointer is undefined, so null is turned into "no such
    // field" here, and Find and Replace need no check of their own.
    if (name == nullptr)
        return nullptr;
    for (Field& field : m_fields) {
        if (field.name == name)
            return &field;
    }
    return nullptr;
}

const BMessage::Field* BMessage::FieldNamed(const char* name) const
{
    return const_cast<BMessage*>(this)->FieldNamed(name);
}

// T must be exactly one of the types Value can hold, because it decides which alternative is
// stored. The type code is kept beside it on the field, and the two have to be paired the same way
// in the finders.
template <typename T>
status_t BMessage::Add(const char* name, type_code type, T value)
{
    if (name == nullptr || name[0] == '\0')
        return B_BAD_VALUE;
    Field* field = FieldNamed(name);
    if (field == nullptr) {
        m_fields.push_back({ name, type, {} });
        // push_back may have moved the whole vector, so the new field is taken from its end.
        field = &m_fields.back();
    } else if (field->type != type) {
        return B_BAD_TYPE;
    }
    field->values.emplace_back(std::move(value));
    return B_OK;
}

// Copies a value out, and writes to the output only after every check has passed. The finders that
// return a plain value rely on this to keep their defaults.
template <typename T>
status_t BMessage::Find(const char* name, type_code type, int32 index, T* value) const
{
    if (value == nullptr)
        return B_BAD_VALUE;
    const Field* field = FieldNamed(name);
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    if (field->type != type)
        return B_BAD_TYPE;
    // With three values, indexes 0 to 2 pass. Negative ones must be refused before the cast to
    // size_t, which would turn -1 into a huge index.
    if (index < 0 || index >= static_cast<int32>(field->values.size()))
        return B_BAD_INDEX;
    // A matching type code does not settle which alternative is held: AddData stores plain bytes
    // under codes it has no case for. get_if gives null then, where std::get would throw.
    const T* stored = std::get_if<T>(&field->values[static_cast<size_t>(index)]);
    if (stored == nullptr)
        return B_BAD_TYPE;
    *value = *stored;
    return B_OK;
}

// Overwrites the first value and leaves later ones as they are: replacing in a field holding 4, 5,
// 6 with 9 gives 9, 5, 6. It does not create a missing field.
template <typename T>
status_t BMessage::Replace(const char* name, type_code type, T value)
{
    Field* field = FieldNamed(name);
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    if (field->type != type || field->values.empty())
        return B_BAD_TYPE;
    field->values[0] = std::move(value);
    return B_OK;
}

// Turns raw bytes into the same stored form the typed adders use for bool, int32 and string, so
// that the typed finders can read them. Data of other types is kept as a byte vector under the
// caller's type code.
status_t BMessage::AddData(const char* name, type_code type, const void* data, ssize_t size)
{
    // Null data is accepted with size 0, which stores an empty byte vector in the default case.
    // For bool and int32 the size checks below refuse it before data is read.
    if (size < 0 || (data == nullptr && size > 0))
        return B_BAD_VALUE;
    const auto* bytes = static_cast<const uint8*>(data);
    switch (type) {
    case B_BOOL_TYPE:
        return size == sizeof(bool) ? AddBool(name, *static_cast<const bool*>(data)) : B_BAD_VALUE;
    case B_INT32_TYPE: {
        int32 value;
        if (size != sizeof value)
            return B_BAD_VALUE;
        // Copied bytewise because the caller's buffer need not be aligned for an int32.
        std::memcpy(&value, data, sizeof value);
        return AddInt32(name, value);
    }
    case B_STRING_TYPE:
        // The text ends at the first zero byte or at size, whichever comes first: the six bytes
        // "abc", 0, "xy" are stored as "abc", and four bytes "abcd" with no terminator as "abcd".
        return AddString(name, std::string(reinterpret_cast<const char*>(bytes),
                                   strnlen(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size))));
    default:
        return Add(name, type, std::vector<uint8>(bytes, bytes + size));
    }
}

// In these one-line adders T is deduced from the parameter, so changing a parameter's type also
// changes the alternative stored and breaks the finder that expects the old one.
status_t BMessage::AddBool(const char* name, bool value) { return Add(name, B_BOOL_TYPE, value); }
status_t BMessage::AddInt32(const char* name, int32 value) { return Add(name, B_INT32_TYPE, value); }
status_t BMessage::AddInt64(const char* name, int64 value) { return Add(name, B_INT64_TYPE, value); }
status_t BMessage::AddFloat(const char* name, float value) { return Add(name, B_FLOAT_TYPE, value); }
status_t BMessage::AddDouble(const char* name, double value) { return Add(name, B_DOUBLE_TYPE, value); }
status_t BMessage::AddPointer(const char* name, const void* value) { return Add(name, B_POINTER_TYPE, value); }
status_t BMessage::AddRect(const char* name, BRect value) { return Add(name, B_RECT_TYPE, value); }
status_t BMessage::AddPoint(const char* name, BPoint value) { return Add(name, B_POINT_TYPE, value); }

status_t BMessage::AddString(const char* name, const char* value)
{
    if (value == nullptr)
        return B_BAD_VALUE;
    return Add(name, B_STRING_TYPE, std::string(value));
}

status_t BMessage::AddString(const char* name, const std::string& value)
{
    return Add(name, B_STRING_TYPE, value);
}

status_t BMessage::AddRef(const char* name, const entry_ref* ref)
{
    if (ref == nullptr)
        return B_BAD_VALUE;
    return Add(name, B_REF_TYPE, *ref);
}

// The nested message is copied at the time of the call. Later changes to the original do not show
// in the field, and a message can even be added to itself.
status_t BMessage::AddMessage(const char* name, const BMessage* message)
{
    if (message == nullptr)
        return B_BAD_VALUE;
    // Nested messages are never changed in place, so copies may share one.
    return Add(name, B_MESSAGE_TYPE, std::make_shared<BMessage>(*message));
}

// Gives the address of the stored value itself, without copying. Unlike Find, it accepts
// B_ANY_TYPE as a wildcard.
status_t BMessage::FindData(const char* name, type_code type, int32 index, const void** data, ssize_t* size) const
{
    if (data == nullptr)
        return B_BAD_VALUE;
    const Field* field = FieldNamed(name);
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    if (type != B_ANY_TYPE && field->type != type)
        return B_BAD_TYPE;
    if (index < 0 || index >= static_cast<int32>(field->values.size()))
        return B_BAD_INDEX;
    const Value& value = field->values[static_cast<size_t>(index)];
    ssize_t length = 0;
    const void* where = std::visit(
        [&length](const auto& stored) -> const void* {
            using T = std::decay_t<decltype(stored)>;
            if constexpr (std::is_same_v<T, std::string>) {
                // The terminating zero is counted, so "abc" reports 4 bytes.
                length = static_cast<ssize_t>(stored.size() + 1);
                return stored.c_str();
            } else if constexpr (std::is_same_v<T, std::vector<uint8>>) {
                length = static_cast<ssize_t>(stored.size());
                return stored.data();
            } else if constexpr (std::is_same_v<T, std::shared_ptr<BMessage>>) {
                // What the caller gets is the address of the nested BMessage object, not a flat
                // byte form of it.
                length = sizeof(BMessage);
                return stored.get();
            } else {
                // For a pointer field this is the address of the stored pointer, not the pointer's
                // own value.
                length = sizeof(T);
                return &stored;
            }
        },
        value);
    *data = where;
    if (size)
        *size = length;
    return B_OK;
}

status_t BMessage::FindData(const char* name, type_code type, const void** data, ssize_t* size) const
{
    return FindData(name, type, 0, data, size);
}

status_t BMessage::FindBool(const char* name, bool* value) const { return Find(name, B_BOOL_TYPE, 0, value); }
status_t BMessage::FindBool(const char* name, int32 index, bool* value) const { return Find(name, B_BOOL_TYPE, index, value); }
status_t BMessage::FindInt32(const char* name, int32* value) const { return Find(name, B_INT32_TYPE, 0, value); }
status_t BMessage::FindInt32(const char* name, int32 index, int32* value) const { return Find(name, B_INT32_TYPE, index, value); }
status_t BMessage::FindInt64(const char* name, int64* value) const { return Find(name, B_INT64_TYPE, 0, value); }
status_t BMessage::FindInt64(const char* name, int32 index, int64* value) const { return Find(name, B_INT64_TYPE, index, value); }
status_t BMessage::FindFloat(const char* name, float* value) const { return Find(name, B_FLOAT_TYPE, 0, value); }
status_t BMessage::FindFloat(const char* name, int32 index, float* value) const { return Find(name, B_FLOAT_TYPE, index, value); }
status_t BMessage::FindDouble(const char* name, double* value) const { return Find(name, B_DOUBLE_TYPE, 0, value); }
status_t BMessage::FindDouble(const char* name, int32 index, double* value) const { return Find(name, B_DOUBLE_TYPE, index, value); }
status_t BMessage::FindRef(const char* name, entry_ref* ref) const { return Find(name, B_REF_TYPE, 0, ref); }
status_t BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const { return Find(name, B_REF_TYPE, index, ref); }
status_t BMessage::FindRect(const char* name, BRect* value) const { return Find(name, B_RECT_TYPE, 0, value); }
status_t BMessage::FindRect(const char* name, int32 index, BRect* value) const { return Find(name, B_RECT_TYPE, index, value); }
status_t BMessage::FindPoint(const char* name, BPoint* value) const { return Find(name, B_POINT_TYPE, 0, value); }
status_t BMessage::FindPoint(const char* name, int32 index, BPoint* value) const { return Find(name, B_POINT_TYPE, index, value); }

status_t BMessage::FindString(const char* name, const char** value) const
{
    return FindString(name, 0, value);
}

status_t BMessage::FindString(const char* name, int32 index, const char** value) const
{
    if (value == nullptr)
        return B_BAD_VALUE;
    const void* data = nullptr;
    // Goes through FindData rather than Find because the caller needs the address of the stored
    // text; a copy made here would be gone on return.
    status_t status = FindData(name, B_STRING_TYPE, index, &data, nullptr);
    if (status == B_OK)
        *value = static_cast<const char*>(data);
    return status;
}

status_t BMessage::FindString(const char* name, std::string* value) const
{
    return Find(name, B_STRING_TYPE, 0, value);
}

status_t BMessage::FindPointer(const char* name, void** value) const
{
    return FindPointer(name, 0, value);
}

status_t BMessage::FindPointer(const char* name, int32 index, void** value) const
{
    if (value == nullptr)
        return B_BAD_VALUE;
    // Find needs the exact stored type, which is const void*, so the value is fetched as that and
    // the const is cast away afterwards.
    const void* pointer = nullptr;
    status_t status = Find(name, B_POINTER_TYPE, index, &pointer);
    if (status == B_OK)
        *value = const_cast<void*>(pointer);
    return status;
}

status_t BMessage::FindMessage(const char* name, BMessage* message) const
{
    return FindMessage(name, 0, message);
}

status_t BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
    if (message == nullptr)
        return B_BAD_VALUE;
    // Find copies just the shared pointer; the assignment below then gives the caller a separate
    // message to change.
    std::shared_ptr<BMessage> stored;
    status_t status = Find(name, B_MESSAGE_TYPE, index, &stored);
    if (status == B_OK)
        *message = *stored;
    return status;
}

// This and the plain-value finders below drop the status and return the default if the lookup
// failed. With one value 7 in a field, FindInt32 at index 1 gives 0, just as a stored 0 would; use
// the status overloads to tell these apart.
bool BMessage::FindBool(const char* name, int32 index) const
{
    bool value = false;
    FindBool(name, index, &value);
    return value;
}

int32 BMessage::FindInt32(const char* name, int32 index) const
{
    int32 value = 0;
    FindInt32(name, index, &value);
    return value;
}

int64 BMessage::FindInt64(const char* name, int32 index) const
{
    int64 value = 0;
    FindInt64(name, index, &value);
    return value;
}

float BMessage::FindFloat(const char* name, int32 index) const
{
    float value = 0.0f;
    FindFloat(name, index, &value);
    return value;
}

double BMessage::FindDouble(const char* name, int32 index) const
{
    double value = 0.0;
    FindDouble(name, index, &value);
    return value;
}

const char* BMessage::FindString(const char* name, int32 index) const
{
    const char* value = nullptr;
    FindString(name, index, &value);
    return value;
}

status_t BMessage::ReplaceInt32(const char* name, int32 value) { return Replace(name, B_INT32_TYPE, value); }
status_t BMessage::ReplaceString(const char* name, const char* value)
{
    if (value == nullptr)
        return B_BAD_VALUE;
    return Replace(name, B_STRING_TYPE, std::string(value));
}

status_t BMessage::GetInfo(const char* name, type_code* type, int32* count) const
{
    const Field* field = FieldNamed(name);
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    if (type)
        *type = field->type;
    if (count)
        *count = static_cast<int32>(field->values.size());
    return B_OK;
}

// Counts only fields that match the type. With int32 "a", string "b" and int32 "c", asking for
// int32 at index 1 skips "b" and gives "c".
status_t BMessage::GetInfo(type_code type, int32 index, const char** name, type_code* foundType, int32* count) const
{
    int32 seen = 0;
    for (const Field& field : m_fields) {
        if (type != B_ANY_TYPE && field.type != type)
            continue;
        if (seen++ == index) {
            if (name)
                *name = field.name.c_str();
            if (foundType)
                *foundType = field.type;
            if (count)
                *count = static_cast<int32>(field.values.size());
            return B_OK;
        }
    }
    // B_BAD_TYPE means no field matched at all, as in an empty message. B_BAD_INDEX means some
    // matched but the index was negative or too high.
    return seen == 0 ? B_BAD_TYPE : B_BAD_INDEX;
}

// The result is the bound for walking the fields with GetInfo: for the same type, indexes 0 up to
// one less than this succeed.
int32 BMessage::CountNames(type_code type) const
{
    int32 count = 0;
    for (const Field& field : m_fields) {
        if (type == B_ANY_TYPE || field.type == type)
            ++count;
    }
    return count;
}

bool BMessage::HasField(const char* name) const
{
    return FieldNamed(name) != nullptr;
}

status_t BMessage::RemoveName(const char* name)
{
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it) {
        // Null is compared as the empty name, which Add refuses to create, so it ends in
        // B_NAME_NOT_FOUND.
        if (it->name == (name ? name : "")) {
            m_fields.erase(it);
            // Names are unique, so the search can stop here; it must, since the erase has
            // invalidated the iterator.
            return B_OK;
        }
    }
    return B_NAME_NOT_FOUND;
}

status_t BMessage::MakeEmpty()
{
    // The code in what stays; only the fields go.
    m_fields.clear();
    return B_OK;
}

bool BMessage::IsEmpty() const
{
    return m_fields.empty();
}

