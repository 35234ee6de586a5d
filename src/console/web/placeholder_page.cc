/*
 * Builds a fixed HTML page for a console page that is not available yet. The escaped title is used
 * in both the tab and the heading, and the page points to Help and the configuration file.
 */
#include "console/web/placeholder_page.h"

#include "console/web/markdown_html.h"

namespace tovrik {

std::string PlaceholderPageHtml(std::string_view title) {
  // Escaped once and reused in both places, so a title holding < or & cannot open markup.
  std::string name = HtmlEscape(title);
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<title>Tovrik - " +
         name + "</title>\n</head>\n<body>\n<h1>" + name +
         "</h1>\n<p>This page is not part of the web console yet; it comes with a later "
         "version. The settings of the setup pages are the keys of the configuration file "
         "(see <a href=\"/help\">Help</a>): edit the file and set "
         "<code>ReloadSettings=TRUE</code>, and the running server picks them up.</p>\n"
         "<p><a href=\"/\">Back to the main window</a></p>\n</body>\n</html>\n";
}

}  // namespace tovrik
