// The live update stream (Server-Sent Events). EventSource reconnects by
// itself after a network error; an HTTP error (the session expired, too many
// streams) closes it for good, so then the page checks its session and opens
// a new stream after a growing pause. The server sends the full state on
// every connect, so nothing is missed across a reconnect.

const EVENT_NAMES = ["state", "log", "clear", "status", "view", "exit"];
const FIRST_RETRY_MS = 1000;
const LAST_RETRY_MS = 15000;

export function connectEvents(handlers) {
  let source = null;
  let retryDelay = FIRST_RETRY_MS;
  let stopped = false;

  function open() {
    source = new EventSource("/events");
    source.addEventListener("open", () => {
      retryDelay = FIRST_RETRY_MS;
      handlers.connected();
    });
    for (const name of EVENT_NAMES) {
      source.addEventListener(name, (event) => {
        let data;
        try {
          data = JSON.parse(event.data || "{}");
        } catch {
          return;
        }
        handlers[name](data);
      });
    }
    source.addEventListener("error", () => {
      if (stopped) return;
      handlers.lost();
      if (source.readyState === EventSource.CLOSED) {
        source.close();
        setTimeout(retry, retryDelay);
        retryDelay = Math.min(retryDelay * 2, LAST_RETRY_MS);
      }
    });
  }

  async function retry() {
    if (stopped) return;
    try {
      const response = await fetch("/api/state", { cache: "no-store", credentials: "same-origin" });
      if (response.status === 401) {
        window.location.replace("/");
        return;
      }
    } catch {
      // Still unreachable: try again later.
      setTimeout(retry, retryDelay);
      retryDelay = Math.min(retryDelay * 2, LAST_RETRY_MS);
      return;
    }
    open();
  }

  open();
  return {
    stop() {
      stopped = true;
      source?.close();
    },
  };
}
