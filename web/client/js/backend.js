// The only calls the pages make: the token-checking procedures and functions, with the
// publishable key the server's config names. No signed-in user, no other table.

let configPromise;

export function config() {
  configPromise ??= fetch('/config.json', { cache: 'no-store' }).then(async (r) => {
    if (!r.ok) throw new Error('The review service is not configured.');
    const c = await r.json();
    if (!c.publishableKey) throw new Error('The review service is not configured.');
    const base = new URL(c.backendUrl || '/', location.href).href.replace(/\/$/, '');
    return { base, key: c.publishableKey };
  });
  return configPromise;
}

async function call(path, body, limitMs) {
  const { base, key } = await config();
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), limitMs);
  let response;
  try {
    response = await fetch(base + path, {
      method: 'POST',
      headers: { apikey: key, Authorization: `Bearer ${key}`, 'Content-Type': 'application/json' },
      body: JSON.stringify(body),
      signal: controller.signal,
      referrerPolicy: 'no-referrer',
    });
  } catch (error) {
    throw new Error(error.name === 'AbortError' ? 'The request timed out.' : 'The review service could not be reached.');
  } finally {
    clearTimeout(timer);
  }
  const text = await response.text();
  let data = null;
  try { data = text ? JSON.parse(text) : null; } catch { data = text; }
  if (!response.ok) {
    const error = new Error((data && (data.message || data.error)) || `The request failed (${response.status}).`);
    error.status = response.status;
    error.code = data && data.code;
    throw error;
  }
  return data;
}

export const rpc = (name, params, limitMs = 20000) => call(`/rest/v1/rpc/${encodeURIComponent(name)}`, params, limitMs);
export const invoke = (name, body, limitMs = 20000) => call(`/functions/v1/${encodeURIComponent(name)}`, body, limitMs);

// The public link of a stored report pack file, as the desktop viewer opens it.
export async function publicObjectUrl(bucket, path) {
  const { base } = await config();
  const encoded = path.split('/').map(encodeURIComponent).join('/');
  return `${base}/storage/v1/object/public/${encodeURIComponent(bucket)}/${encoded}`;
}

// A breakdown file for the holder of a review link: the evidence function checks the link's token.
export async function reviewFileUrl(projectId, token, storagePath) {
  const { base } = await config();
  const q = new URLSearchParams({ projectId, token, path: storagePath });
  return `${base}/functions/v1/project-evidence-file?${q}`;
}
