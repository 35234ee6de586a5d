// The setup pages' banner (what a save or a load did) and the load of a
// page's values, whose failure the banner reports.

const banner = document.getElementById("setup-banner");
const bannerText = document.getElementById("setup-banner-text");
export const reloadButton = document.getElementById("setup-reload");

// An empty text hides the banner; `offerReload` shows "Load again" (after a
// save refused because the file changed on disk).
export function showBanner(text, kind, offerReload) {
  bannerText.textContent = text;
  banner.classList.toggle("ok", kind === "ok");
  banner.hidden = !text;
  reloadButton.hidden = !offerReload;
}

// The page's values, keys and base as the server reads them now, or null:
// a lost session goes back to the login page, any other failure is shown
// on the banner.
export async function loadPageValues(page) {
  const response = await fetch(`/api/setup/${page}`, { cache: "no-store" });
  if (response.status === 401) {
    window.location.replace("/");
    return null;
  }
  const body = await response.json();
  if (!response.ok) {
    showBanner(body.error || `HTTP ${response.status}`, "error", false);
    return null;
  }
  return body;
}
