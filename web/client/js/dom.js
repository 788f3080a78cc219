// A small element builder: h('div.card', {attrs}, children...). Text children are text nodes, so
// nothing from a record is ever read as markup.

export function h(spec, attrs, ...children) {
  const [tag, ...classes] = spec.split('.');
  const el = document.createElement(tag || 'div');
  if (classes.length) el.className = classes.join(' ');
  if (attrs && (typeof attrs !== 'object' || attrs instanceof Node || Array.isArray(attrs))) {
    children.unshift(attrs);
    attrs = null;
  }
  for (const [key, value] of Object.entries(attrs || {})) {
    if (value === undefined || value === null || value === false) continue;
    if (key.startsWith('on') && typeof value === 'function') el.addEventListener(key.slice(2), value);
    else if (key === 'style' && typeof value === 'object') Object.assign(el.style, value);
    else if (key === 'value') el.value = value;
    else el.setAttribute(key, value === true ? '' : String(value));
  }
  append(el, children);
  return el;
}

function append(el, children) {
  for (const child of children) {
    if (child === null || child === undefined || child === false) continue;
    if (Array.isArray(child)) append(el, child);
    else el.append(child instanceof Node ? child : document.createTextNode(String(child)));
  }
}

let fieldCount = 0;
// A labelled input: the label is tied to its control for screen readers.
export function field(label, control, extraClass = '') {
  const id = control.id || `f${++fieldCount}`;
  control.id = id;
  return h(`div.field${extraClass ? '.' + extraClass : ''}`, h('label', { for: id }, label), control);
}

export function toast(text, ms = 4000) {
  const el = document.getElementById('toast');
  el.textContent = text;
  el.classList.add('shown');
  clearTimeout(toast.timer);
  toast.timer = setTimeout(() => el.classList.remove('shown'), ms);
}

export function show(...nodes) {
  const main = document.getElementById('main');
  main.replaceChildren(...nodes.flat());
  main.setAttribute('aria-busy', 'false');
}

export function plural(n, word) {
  return `${n} ${word}${n === 1 ? '' : 's'}`;
}

// A photo opened large in a modal dialog; Escape and the close button end it.
export function showPhotoPreview(src, caption) {
  const dialog = h('dialog.preview', { 'aria-label': caption },
    h('div.preview-head', h('h2', caption),
      h('button.icon-button', { type: 'button', 'aria-label': 'Close', onclick: () => dialog.close() }, '×')),
    h('div.preview-body', h('img', { src, alt: caption })));
  dialog.addEventListener('close', () => dialog.remove());
  document.body.append(dialog);
  dialog.showModal();
}

// A white photo card; a click (or Enter) opens it large.
export function photoTile(src, label) {
  const img = h('img', { src, alt: label, loading: 'lazy' });
  img.addEventListener('error', () => img.replaceWith(h('div.broken', { role: 'img', 'aria-label': `${label} could not be shown` }, '⚠')));
  return h('button.photo-tile', { type: 'button', onclick: () => showPhotoPreview(src, label) },
    h('span.photo-frame', img, h('span.enlarge', { 'aria-hidden': 'true' }, '⤢')),
    h('span.photo-caption', `${label} - click to enlarge`));
}
