#pragma once
// Whether the application may read the calendar.
namespace kestrevane {

enum class CalendarAuthorization { notDetermined, denied, authorized };

} // namespace kestrevane
