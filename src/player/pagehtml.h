#pragma once
// The fixed HTML fragments of every page the player builds: the page head with its code-page declaration,
// the body start tag that switches off dragging, text selection and the context menu, and the page end.

#include <string_view>

namespace kv::player {

inline constexpr std::string_view kHtmlHead =
    "<html><head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">\r\n";
inline constexpr std::string_view kHtmlBody =
    "<body ondragstart=\"return false\" onselectstart=\"return false\" oncontextmenu=\"return false\">";
inline constexpr std::string_view kHtmlEnd = "</body></html>";

// Sets CHTMLHEAD, CHTMLBODY and CHTMLEND of the global state.
void setHtmlFragments();

} // namespace kv::player
