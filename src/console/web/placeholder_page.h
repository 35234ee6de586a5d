// The pages the console's setup and user information commands open until
// they are built: a short HTML page that names the page and says it is not
// there yet.
//
// Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace tovrik {

std::string PlaceholderPageHtml(std::string_view title);

}  // namespace tovrik
