// Line icons of the commands, drawn on a 24x24 grid with the current text
// colour; the tool bar and (with Menu Images on) the menus show them.

const PATHS = {
  // On-line: a power switch.
  100: '<path d="M12 3v8"/><path d="M6.4 6.6a8 8 0 1 0 11.2 0"/>',
  // File Logging: a page with lines.
  101: '<path d="M6 3h8l4 4v14H6z"/><path d="M14 3v4h4"/><path d="M9 12h6M9 15h6M9 18h4"/>',
  // Exit: a door with an arrow leaving it.
  102: '<path d="M13 4H5v16h8"/><path d="M10 12h10M16 8l4 4-4 4"/>',
  // User Info: a person with an information mark.
  103: '<circle cx="9" cy="8" r="3.5"/><path d="M2.5 20c0-3.6 2.9-6.2 6.5-6.2s6.5 2.6 6.5 6.2"/><path d="M19 10v6M19 6.5v.5"/>',
  // Copy: two sheets.
  200: '<rect x="8" y="8" width="12" height="12" rx="2"/><path d="M16 8V5a1 1 0 0 0-1-1H5a1 1 0 0 0-1 1v10a1 1 0 0 0 1 1h3"/>',
  // Clear: an eraser.
  201: '<path d="M3.5 15.5l9-9a2 2 0 0 1 2.8 0l3.2 3.2a2 2 0 0 1 0 2.8L12 19H7z"/><path d="M9 10l5 5M12 19h8"/>',
  // Screen Logging: a monitor showing lines.
  202: '<rect x="3" y="4" width="18" height="12" rx="2"/><path d="M9 20h6M12 16v4M7 8h7M7 11h10"/>',
  // FTP-Server: a server rack.
  300: '<rect x="4" y="4" width="16" height="7" rx="1.5"/><rect x="4" y="13" width="16" height="7" rx="1.5"/><path d="M8 7.5h.5M8 16.5h.5M12 7.5h5M12 16.5h5"/>',
  // IP-Access: a shield.
  301: '<path d="M12 3l7 3v5c0 4.5-3 8-7 10-4-2-7-5.5-7-10V6z"/><path d="M9 12l2 2 4-4"/>',
  // Messages: a speech bubble.
  302: '<path d="M4 5h16v11H10l-5 4v-4H4z"/><path d="M8 9h8M8 12h5"/>',
  // Users: two people.
  303: '<circle cx="9" cy="8" r="3.2"/><path d="M3 20c0-3.4 2.7-6 6-6s6 2.6 6 6"/><path d="M15.5 5.2a3.2 3.2 0 0 1 0 5.6M17.5 14.4c2 .8 3.5 2.9 3.5 5.6"/>',
  // Groups: three people.
  304: '<circle cx="12" cy="7" r="2.8"/><circle cx="5.5" cy="10" r="2.2"/><circle cx="18.5" cy="10" r="2.2"/><path d="M7 20c0-3 2.2-5.5 5-5.5s5 2.5 5 5.5M1.8 18.5c.3-2 1.8-3.6 3.7-3.6M22.2 18.5c-.3-2-1.8-3.6-3.7-3.6"/>',
  // Logging: a list.
  305: '<path d="M9 6h11M9 12h11M9 18h11"/><path d="M4.5 6h.5M4.5 12h.5M4.5 18h.5"/>',
  // Help Overview: an open book.
  405: '<path d="M3 5c3-1 6-1 9 1v14c-3-2-6-2-9-1z"/><path d="M21 5c-3-1-6-1-9 1v14c3-2 6-2 9-1z"/>',
  // Help Topics: a question mark in a circle.
  406: '<circle cx="12" cy="12" r="9"/><path d="M9.5 9.5a2.6 2.6 0 1 1 3.6 2.4c-.7.3-1.1.9-1.1 1.6v.5"/><path d="M12 17v.5"/>',
  // Show Window / Hide Window.
  500: '<rect x="3" y="5" width="18" height="14" rx="2"/><path d="M3 9h18"/>',
  501: '<path d="M5 19h14"/><path d="M12 4v10M8 10l4 4 4-4"/>',
  // Toolbar: a bar of buttons.
  600: '<rect x="3" y="5" width="18" height="6" rx="1.5"/><path d="M7 8h.5M11 8h.5M15 8h.5M3 15h18M3 19h12"/>',
  // Menu Images: a picture.
  602: '<rect x="3" y="4" width="18" height="16" rx="2"/><circle cx="9" cy="9.5" r="1.8"/><path d="M4 18l5-5 4 4 3-3 4 4"/>',
};

export function hasIcon(id) {
  return Object.hasOwn(PATHS, id);
}

export function iconSvg(id) {
  const svg = document.createElementNS("http://www.w3.org/2000/svg", "svg");
  svg.setAttribute("viewBox", "0 0 24 24");
  svg.setAttribute("aria-hidden", "true");
  svg.setAttribute("class", "icon");
  svg.innerHTML = PATHS[id] || "";
  return svg;
}
