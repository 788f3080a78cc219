// Which view a mailed link opens, read from the page's address the way the desktop reads its
// launch address: a report pack token first, then an action review, then a commercial review.

const ACTION_PATHS = ['client-actions-review', 'client-rfi-schedule', 'client-action-tracker', 'client-snag-list', 'trade-snag-list'];
const TYPE_NAMES = [
  [['client-rfi-schedule', 'rfi', 'rfis'], 'rfi'],
  [['client-action-tracker', 'action', 'actions'], 'action'],
  [['client-snag-list', 'snag', 'snags', 'snag-list'], 'snag'],
  [['trade-snag-list', 'trade-snag', 'trade-snags'], 'trade-snag'],
];
const QUERY_KEYS = [
  ['clientActionsReview', ''],
  ['clientRfiSchedule', 'client-rfi-schedule'],
  ['clientActionTracker', 'client-action-tracker'],
  ['clientSnagList', 'client-snag-list'],
  ['tradeSnagList', 'trade-snag-list'],
];

const trimmed = (v) => (v == null ? null : (v.trim() || null));

export function reviewTypeFor(value, fallback = null) {
  if (value == null) return fallback;
  const normalised = value.trim().toLowerCase();
  for (const [names, type] of TYPE_NAMES) if (names.includes(normalised)) return type;
  return fallback;
}

function parts(address) {
  const segments = address.pathname.split('/').filter(Boolean).map(decodeURIComponent);
  return { segments, query: address.searchParams };
}

function actionFromPath(address) {
  const { segments, query } = parts(address);
  if (segments.length < 2 || !ACTION_PATHS.includes(segments[0])) return null;
  const token = trimmed(query.get('token'));
  if (!token) return null;
  return { view: 'actions', projectId: segments[1], token, type: reviewTypeFor(segments[0], reviewTypeFor(query.get('type'))),
    snagList: query.has('snagList') ? query.get('snagList').trim() : null };
}

function commercialFromPath(address) {
  const { segments, query } = parts(address);
  if (segments.length < 2 || segments[0] !== 'client-commercial-review') return null;
  return { view: 'commercial', projectId: segments[1], token: query.get('token'),
    financialStatement: trimmed(query.get('financialStatement')) };
}

// The fragment form (#/client-snag-list/<id>?token=...) reads as an address of its own.
function inner(address) {
  const fragment = address.hash.replace(/^#/, '').trim();
  return fragment.startsWith('/') ? new URL(fragment, address.origin) : null;
}

export function routeFor(href) {
  const address = new URL(href);
  const query = address.searchParams;
  const fragment = inner(address);
  const pack = trimmed(query.get('clientReportPack')) ?? (fragment && trimmed(fragment.searchParams.get('clientReportPack')));
  if (pack) return { view: 'pack', token: pack };

  let projectId = null;
  for (const [key] of QUERY_KEYS) if (query.has(key)) { projectId = query.get(key); break; }
  const token = trimmed(query.get('token'));
  if (trimmed(projectId) && token) {
    let typeValue = null;
    for (const [key, type] of QUERY_KEYS) if (type && query.has(key)) { typeValue = type; break; }
    typeValue ??= query.get('type');
    return { view: 'actions', projectId: projectId.trim(), token, type: reviewTypeFor(typeValue),
      snagList: query.has('snagList') ? query.get('snagList').trim() : null };
  }
  const action = actionFromPath(address) ?? (fragment && ACTION_PATHS.some((p) => fragment.pathname.startsWith(`/${p}/`)) ? actionFromPath(fragment) : null);
  if (action) return action;

  if (query.has('clientReview') || address.pathname.replace(/\/$/, '') === '/client-review') {
    return { view: 'commercial', projectId: (query.get('clientReview') || '').trim(), token: query.get('token'),
      financialStatement: trimmed(query.get('financialStatement')) };
  }
  return commercialFromPath(address) ?? (fragment && commercialFromPath(fragment)) ?? { view: 'none' };
}
