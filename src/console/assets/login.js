// The login form: POST /api/login with the password; the server sets the
// session cookie and the main window page is served at "/".

const form = document.querySelector("#login-form");
const password = document.querySelector("#password");
const button = document.querySelector("#login-button");
const error = document.querySelector("#login-error");

if (new URLSearchParams(window.location.search).has("token")) {
  error.textContent = "The link's token is not valid (the server prints a new one at every start).";
}

form.addEventListener("submit", async (event) => {
  event.preventDefault();
  button.disabled = true;
  error.textContent = "";
  try {
    const response = await fetch("/api/login", {
      method: "POST",
      credentials: "same-origin",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ password: password.value }),
    });
    if (response.ok) {
      window.location.replace("/");
      return;
    }
    let message = `HTTP ${response.status}`;
    try {
      message = (await response.json()).error || message;
    } catch {
      // Not JSON: keep the status.
    }
    error.textContent = message === "wrong password" ? "Wrong password." : message;
    password.select();
  } catch {
    error.textContent = "The server did not answer.";
  } finally {
    button.disabled = false;
  }
});
