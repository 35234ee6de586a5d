// The placeholder of a page that the console opens (user information and
// the setup pages): its title from the last part of the address.

const PAGES = {
  "user-info": ["User Info", "The sessions of the server: who is logged in, from where, and what they transfer."],
  "ftp-server": ["FTP-Server", "The server's ports, limits and time-outs."],
  "ip-access": ["IP-Access", "The addresses that may or may not connect."],
  messages: ["Messages", "The texts the server sends to clients."],
  users: ["Users", "The accounts, their passwords, home directories and rights."],
  groups: ["Groups", "The groups that accounts inherit their settings from."],
  logging: ["Logging", "What goes to the log window and the log file."],
};

const name = window.location.pathname.split("/").filter(Boolean).pop() || "";
const [title, what] = PAGES[name] || [name, ""];
document.title = `Tovrik - ${title}`;
document.querySelector("#page-title").textContent = title;
document.querySelector("#page-what").textContent = what;
