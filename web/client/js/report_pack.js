// The client report pack: the PDFs a contractor selected for one progress update, each offered as
// the stored file the token opens.

import { h, show } from './dom.js';
import { rpc, publicObjectUrl } from './backend.js';

const UNAVAILABLE = 'This report-pack link is unavailable or has expired.';
const text = (v, fallback = '') => (v == null ? fallback : String(v).trim() || fallback);

export function readPack(reply, loadedAt) {
  if (!reply || typeof reply !== 'object' || Array.isArray(reply) || !Object.keys(reply).length) return null;
  if (reply.files != null && !Array.isArray(reply.files)) return null;
  const created = new Date(text(reply.created_at));
  return {
    projectName: text(reply.project_name, 'Project'),
    siteAddress: text(reply.site_address),
    weekLabel: text(reply.week_label),
    createdAt: Number.isNaN(created.getTime()) ? loadedAt : created,
    files: (reply.files || []).filter((f) => f && typeof f === 'object' && !Array.isArray(f)).map((f) => ({
      title: text(f.title, 'PDF report'), fileName: text(f.file_name, 'report.pdf'), storagePath: text(f.storage_path),
    })),
  };
}

export const packHeading = (week) => (week ? `${week} progress report pack` : 'Progress report pack');

export function issuedText(date) {
  const day = new Intl.DateTimeFormat('en-GB', { day: '2-digit', month: 'long', year: 'numeric' }).format(date);
  const time = new Intl.DateTimeFormat('en-GB', { hour: '2-digit', minute: '2-digit', hour12: false }).format(date);
  return `Issued ${day}, ${time}`;
}

function logo() {
  return h('div.brand', { role: 'img', 'aria-label': 'Pellorin' }, h('span.brand-mark', { 'aria-hidden': 'true' }, 'P'), 'Pellorin');
}

async function fileCard(file) {
  const href = await publicObjectUrl('client-report-packs', file.storagePath);
  return h('article.file-card', { 'aria-label': file.title },
    h('span.file-icon', { 'aria-hidden': 'true' }, 'PDF'),
    h('div.file-texts', h('h2.file-title', file.title), h('p.muted.two-lines', { title: file.fileName }, file.fileName)),
    h('a.button.outlined', { href, download: file.fileName, target: '_blank', rel: 'noopener noreferrer',
      'aria-label': `Download ${file.title}` }, 'Download'));
}

export async function open(route) {
  let generation = 0;
  const load = async () => {
    const mine = ++generation;
    show(h('div.loading', { role: 'status' }, h('span.spinner', { 'aria-hidden': 'true' }), h('span.sr', 'Loading the report pack')));
    let pack = null;
    let failure = '';
    try {
      pack = readPack(await rpc('client_report_pack_for_token', { p_token: route.token }), new Date());
      if (!pack) failure = UNAVAILABLE;
    } catch (error) {
      failure = error.message;
    }
    if (mine !== generation) return;
    if (!pack) {
      show(h('section.pack-message', { role: 'alert' },
        h('span.big-icon.danger', { 'aria-hidden': 'true' }, '!'),
        h('h1', 'Report pack unavailable'),
        h('p.on-dark-muted', failure.trim() || 'This link could not be opened.'),
        h('button.button.primary', { type: 'button', onclick: load }, 'Try again')));
      return;
    }
    const cards = await Promise.all(pack.files.map(fileCard));
    show(h('div.column.narrow-column',
      logo(),
      h('header.panel.pack-header',
        h('h1', packHeading(pack.weekLabel)),
        h('p.project-name', pack.projectName),
        pack.siteAddress && h('p.muted', pack.siteAddress),
        h('p.muted', issuedText(pack.createdAt))),
      pack.files.length ? h('section', { 'aria-label': 'Reports' }, cards)
        : h('p.panel.muted.centred', 'No PDF reports are attached to this pack.'),
      h('p.on-dark-muted.centred', 'This secure link contains only the reports selected for this progress update.')));
  };
  await load();
}
