/*
 * Builds one text cell per entry (number columns, then the name and its indicator) and lays the
 * cells out in the layout the options select. Both column layouts size a Grid from the widest cell
 * and the line width. Between cells they pad with Pad, which mixes tabs and blanks. The comma
 * layout tracks the current column itself and breaks lines by width.
 */
#include "listing/short_layouts.h"

#include <algorithm>

namespace tovrik {

namespace {

constexpr size_t kTabWidth = 8;

// Pads from column `from` to column `to`: a tab while it does not reach past
// the column that `to` lies in, blanks for the rest.
void Pad(size_t from, size_t to, std::string* out) {
  while (from < to) {
    // Example for 5 to 18: 18/8=2 > 6/8=0 gives a tab to 8. Then 2 > 9/8=1 gives a tab to 16. Then
    // 2 > 17/8=2 fails, so blanks are added to 17 and to 18.
    if (to / kTabWidth > (from + 1) / kTabWidth) {
      out->push_back('\t');
      from += kTabWidth - from % kTabWidth;
    } else {
      out->push_back(' ');
      ++from;
    }
  }
}

std::vector<std::string> Cells(const EntryFormat& format, const std::vector<ListEntry>& entries) {
  std::vector<std::string> cells;
  cells.reserve(entries.size());
  for (const ListEntry& e : entries) {
    std::string cell;
    AppendNumberColumns(format, e, &cell);
    AppendNameAndIndicator(format, e, &cell);
    cells.push_back(std::move(cell));
  }
  return cells;
}

struct Grid {
  size_t column_width;
  size_t columns;
  size_t rows;
};

Grid GridOf(const std::vector<std::string>& cells, int line_width) {
  size_t widest = 0;
  for (const std::string& c : cells) widest = std::max(widest, c.size());
  Grid g;
  g.column_width = widest + 2;
  // There is at least one column even when a cell is wider than the line. Example: the widest cell
  // is 10 and the width is 80, so column_width is 12 and there are 6 columns. Fourteen cells then
  // need 3 rows.
  g.columns = std::max<size_t>(1, static_cast<size_t>(line_width) / g.column_width);
  g.rows = (cells.size() + g.columns - 1) / g.columns;
  return g;
}

void AppendOnePerLine(const std::vector<std::string>& cells, std::string* out) {
  for (const std::string& c : cells) {
    out->append(c);
    out->push_back('\n');
  }
}

void AppendDown(const std::vector<std::string>& cells, const Grid& g, std::string* out) {
  for (size_t row = 0; row < g.rows; ++row) {
    size_t start = 0;
    // Row r holds cells r, r+rows, r+2·rows and so on. With 3 rows, row 0 holds 0, 3, 6, 9 and 12.
    // Padding is skipped after a row's last cell, so lines end without trailing blanks.
    for (size_t i = row; i < cells.size(); i += g.rows, start += g.column_width) {
      out->append(cells[i]);
      if (i + g.rows < cells.size()) Pad(start + cells[i].size(), start + g.column_width, out);
    }
    out->push_back('\n');
  }
}

void AppendAcross(const std::vector<std::string>& cells, const Grid& g, std::string* out) {
  size_t start = 0;
  for (size_t i = 0; i < cells.size(); ++i) {
    // A new line starts every `columns` cells. Padding is measured from the previous cell and
    // written before the next one, so it never ends a line.
    if (i > 0 && i % g.columns == 0) {
      out->push_back('\n');
      start = 0;
    } else if (i > 0) {
      Pad(start + cells[i - 1].size(), start + g.column_width, out);
      start += g.column_width;
    }
    out->append(cells[i]);
  }
  out->push_back('\n');
}

// A line breaks before an entry when the line, with the entry and (unless
// it is the last) the ", " that would follow it, would reach the width.
void AppendCommas(const std::vector<std::string>& cells, int line_width, std::string* out) {
  const size_t width = static_cast<size_t>(line_width);
  size_t pos = 0;
  for (size_t i = 0; i < cells.size(); ++i) {
    const size_t after = i + 1 < cells.size() ? 2 : 0;
    if (i > 0) {
      out->push_back(',');
      // Example: width 20, pos 15, a 3-character cell that is not the last. 15+2+3+2=22 ≥ 20, so
      // the line breaks and the comma stays at the end of the earlier line.
      if (pos + 2 + cells[i].size() + after >= width) {
        out->push_back('\n');
        pos = 0;
      } else {
        out->push_back(' ');
        pos += 2;
      }
    }
    out->append(cells[i]);
    pos += cells[i].size();
  }
  out->push_back('\n');
}

}  // namespace

void AppendShortLayout(const EntryFormat& format, const std::vector<ListEntry>& entries,
                       std::string* out) {
  if (entries.empty()) return;
  std::vector<std::string> cells = Cells(format, entries);
  const int width = format.options->width;
  switch (format.options->layout) {
    case ListLayout::kColumns:
      AppendDown(cells, GridOf(cells, width), out);
      break;
    case ListLayout::kAcross:
      AppendAcross(cells, GridOf(cells, width), out);
      break;
    case ListLayout::kCommas:
      AppendCommas(cells, width, out);
      break;
    // Any layout other than the three above prints one cell per line.
    default:
      AppendOnePerLine(cells, out);
      break;
  }
}

}  // namespace tovrik
