import { h, show } from './dom.js';
import { routeFor } from './route.js';

const route = routeFor(location.href);
const views = {
  pack: () => import('./report_pack.js'),
  actions: () => import('./action_review.js'),
  commercial: () => import('./commercial_review.js'),
};

if (views[route.view]) {
  views[route.view]().then((m) => m.open(route)).catch((error) => {
    show(h('section.panel.notice.danger', { role: 'alert' }, h('h1', 'This page could not be opened'), h('p', error.message)));
  });
} else {
  show(h('section.panel.notice', h('h1', 'Pellorin'), h('p', 'Open the review link you were sent to see its contents.')));
}
