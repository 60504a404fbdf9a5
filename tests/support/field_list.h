#pragma once
// Field lists for comparisons that are complete by construction: a test lists the
// fields of a plain struct in declaration order, and FieldsCover<T> (checked in a
// static_assert next to the list) holds only when the list tiles the struct with
// nothing between the fields but alignment padding. A field added, removed or
// reordered in the struct then fails the build until the list follows, so a
// comparison over the list cannot forget one.

#include <cstddef>
#include <tuple>
#include <type_traits>

namespace cranzel::test {

// One field: its name, where it lies and how to reach it.
template <auto Member>
struct Field;
template <typename Class, typename T, T Class::*Member>
struct Field<Member> {
    using Type = T;
    const char* name;
    std::size_t offset;
    static const T& Of(const Class& object) { return object.*Member; }
};

// CRANZEL_FIELD(Struct, member): the Field of Struct::member.
#define CRANZEL_FIELD(Struct, member) \
    ::cranzel::test::Field<&Struct::member> { #member, offsetof(Struct, member) }

// True when `fields` follow each other with no room between them but alignment
// padding, and the last one ends where T does.
template <typename T, typename Fields>
constexpr bool FieldsCover(const Fields& fields) {
    static_assert(std::is_standard_layout_v<T>, "offsets are only meaningful for standard-layout types");
    std::size_t end = 0;
    bool tiled = true;
    std::apply(
        [&](const auto&... field) {
            auto step = [&](const auto& f) {
                using Type = typename std::remove_cvref_t<decltype(f)>::Type;
                const std::size_t aligned = (end + alignof(Type) - 1) / alignof(Type) * alignof(Type);
                tiled = tiled && f.offset == aligned;
                end = f.offset + sizeof(Type);
            };
            (step(field), ...);
        },
        fields);
    return tiled && (end + alignof(T) - 1) / alignof(T) * alignof(T) == sizeof(T);
}

}  // namespace cranzel::test
