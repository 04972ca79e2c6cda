#pragma once

#include "kit/support/Point.h"
#include "kit/support/Rect.h"
#include "kit/storage/Entry.h"
#include "kit/support/SupportDefs.h"

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace kit {
class Messenger;
}

// A message: a 32-bit code (what) and any number of named fields, each
// holding one or more values of one type. Messages are plain values: a copy
// is a deep copy, and posting a message posts a copy.
class BMessage {
public:
    BMessage();
    explicit BMessage(uint32 command);
    BMessage(const BMessage& other);
    BMessage& operator=(const BMessage& other);
    virtual ~BMessage();

    uint32 what;

    // Adding appends a value to the field of that name, creating it; a field
    // of the same name and another type gives B_BAD_TYPE.
    status_t AddData(const char* name, type_code type, const void* data, ssize_t size);
    status_t AddBool(const char* name, bool value);
    status_t AddInt32(const char* name, int32 value);
    status_t AddInt64(const char* name, int64 value);
    status_t AddFloat(const char* name, float value);
    status_t AddDouble(const char* name, double value);
    status_t AddString(const char* name, const char* value);
    status_t AddString(const char* name, const std::string& value);
    status_t AddPointer(const char* name, const void* value);
    status_t AddRef(const char* name, const entry_ref* ref);
    status_t AddRect(const char* name, BRect value);
    status_t AddPoint(const char* name, BPoint value);
    status_t AddMessage(const char* name, const BMessage* message);

    // Finding gives B_NAME_NOT_FOUND for a missing field, B_BAD_TYPE for a
    // field of another type and B_BAD_INDEX past its last value; the output
    // is left alone then.
    status_t FindData(const char* name, type_code type, int32 index, const void** data, ssize_t* size) const;
    status_t FindData(const char* name, type_code type, const void** data, ssize_t* size) const;
    status_t FindBool(const char* name, bool* value) const;
    status_t FindBool(const char* name, int32 index, bool* value) const;
    status_t FindInt32(const char* name, int32* value) const;
    status_t FindInt32(const char* name, int32 index, int32* value) const;
    status_t FindInt64(const char* name, int64* value) const;
    status_t FindInt64(const char* name, int32 index, int64* value) const;
    status_t FindFloat(const char* name, float* value) const;
    status_t FindFloat(const char* name, int32 index, float* value) const;
    status_t FindDouble(const char* name, double* value) const;
    status_t FindDouble(const char* name, int32 index, double* value) const;
    // The text stays owned by the message.
    status_t FindString(const char* name, const char** value) const;
    status_t FindString(const char* name, int32 index, const char** value) const;
    status_t FindString(const char* name, std::string* value) const;
    status_t FindPointer(const char* name, void** value) const;
    status_t FindPointer(const char* name, int32 index, void** value) const;
    status_t FindRef(const char* name, entry_ref* ref) const;
    status_t FindRef(const char* name, int32 index, entry_ref* ref) const;
    status_t FindRect(const char* name, BRect* value) const;
    status_t FindRect(const char* name, int32 index, BRect* value) const;
    status_t FindPoint(const char* name, BPoint* value) const;
    status_t FindPoint(const char* name, int32 index, BPoint* value) const;
    status_t FindMessage(const char* name, BMessage* message) const;
    status_t FindMessage(const char* name, int32 index, BMessage* message) const;

    // The value, or 0, 0.0, false, null when there is none.
    bool FindBool(const char* name, int32 index = 0) const;
    int32 FindInt32(const char* name, int32 index = 0) const;
    int64 FindInt64(const char* name, int32 index = 0) const;
    float FindFloat(const char* name, int32 index = 0) const;
    double FindDouble(const char* name, int32 index = 0) const;
    const char* FindString(const char* name, int32 index = 0) const;

    // Replacing changes one existing value; B_NAME_NOT_FOUND when missing.
    status_t ReplaceInt32(const char* name, int32 value);
    status_t ReplaceString(const char* name, const char* value);

    status_t GetInfo(const char* name, type_code* type, int32* count = nullptr) const;
    // The index-th field of the given type (B_ANY_TYPE: of any type).
    status_t GetInfo(type_code type, int32 index, const char** name, type_code* foundType, int32* count = nullptr) const;
    int32 CountNames(type_code type) const;
    bool HasField(const char* name) const;
    status_t RemoveName(const char* name);
    status_t MakeEmpty();
    bool IsEmpty() const;

private:
    friend class kit::Messenger;
    friend class BLooper;

    using Value = std::variant<bool, int8, int16, int32, int64, float, double, std::string, entry_ref,
        const void*, BRect, BPoint, std::vector<uint8>, std::shared_ptr<BMessage>>;

    struct Field {
        std::string name;
        type_code type;
        std::vector<Value> values;
    };

    template <typename T>
    status_t Add(const char* name, type_code type, T value);
    template <typename T>
    status_t Find(const char* name, type_code type, int32 index, T* value) const;
    template <typename T>
    status_t Replace(const char* name, type_code type, T value);

    Field* FieldNamed(const char* name);
    const Field* FieldNamed(const char* name) const;

    std::vector<Field> m_fields;

    // Where the looper delivers the message: the handler with this token,
    // or the looper's preferred handler.
    int32 m_targetToken = -1;
    bool m_toPreferred = true;
};
