// The client review's snag plan rules without a browser: which drawing a snag groups under, the
// window a plan inset shows, and where a snag's place is read from; and the name the statement PDF
// is saved under.

import test from 'node:test';
import assert from 'node:assert/strict';
import * as rules from '../../web/client/js/action_rules.js';

const pic = 'data:image/png;base64,AAAA';
const drawing = (id, title, extra = {}) => ({ id, title, reference: `DRG-${id}`, category: 'Project drawing', photo_urls: [pic], ...extra });
const snag = (id, meta = {}, extra = {}) => ({ id, reference: `SN-${id}`, category: 'Snag', tags: ['snag-list'], title: `Snag ${id}`,
  client_journal: [{ type: 'snag-meta', ...meta }], ...extra });
const titles = (groups) => groups.map((g) => `${g.title}: ${g.snags.map((s) => s.id).join(',')}`);

test('snags group under the drawing they name, drawings by title, the unplaced last', () => {
  const cases = [
    ['no drawing at all', [], [snag('1'), snag('2')], ['No drawing selected: 1,2']],
    ['by id, by reference, by the meta when the link is blank; unknown keys without a snapshot fall to the unplaced',
      [drawing('a', 'basement'), drawing('b', 'Roof')],
      [snag('1', { drawing_id: 'a' }), snag('2', {}, { linked_commercial_reference: 'DRG-b' }), snag('3', { drawing_id: 'gone' }), snag('4', { drawing_id: 'b' })],
      // Character-code order: capitals before lower case.
      ['Roof: 2,4', 'basement: 1', 'No drawing selected: 3']],
    ['a snapshot stands in for a missing drawing, once per key',
      [], [snag('1', { drawing_id: 'x', plan_image: pic, drawing_title: 'Level 2' }), snag('2', { drawing_id: 'x' }), snag('3', { drawing_id: 'y', plan_full_image: pic })],
      ['Level 2: 1,2', 'Location plan: 3']],
    ['site survey drawings count; other records do not',
      [drawing('s', 'Survey', { category: 'Site survey drawing' }), { id: 'r', title: 'An RFI', category: 'RFI' }],
      [snag('1', { drawing_id: 's' }), snag('2', { drawing_id: 'r' })], ['Survey: 1', 'No drawing selected: 2']],
  ];
  for (const [name, drawings, snags, expected] of cases) {
    assert.deepEqual(titles(rules.drawingGroups([...drawings, ...snags], snags)), expected, name);
  }
});

test('a group draws its whole plan only when it has a drawing and one of its snags is placed', () => {
  const d = drawing('a', 'Plan');
  const [placed, unplaced] = [snag('1', { drawing_id: 'a', location: { x: 0.2, y: 0.3 } }), snag('2', { drawing_id: 'a' })];
  assert.equal(rules.showsFullPlan(rules.drawingGroups([d, unplaced], [unplaced])[0]), false);
  assert.equal(rules.showsFullPlan(rules.drawingGroups([d, placed, unplaced], [placed, unplaced])[0]), true);
  assert.equal(rules.showsFullPlan(rules.drawingGroups([placed], [placed])[0]), false, 'no such drawing: the unplaced group');
});

test('the inset window is 42 % of each side round the place, at least 180 by 160, pushed inside the drawing', () => {
  const cases = [
    [2000, 1400, { x: 0.5, y: 0.5 }, { left: 580, top: 406, width: 840, height: 588 }, { x: 0.5, y: 0.5 }],
    [4000, 3000, { x: 0.95, y: 0.1 }, { left: 2320, top: 0, width: 1680, height: 1260 }, { x: 0.881, y: 0.2381 }],
    [300, 200, { x: 0.5, y: 0.5 }, { left: 60, top: 20, width: 180, height: 160 }, { x: 0.5, y: 0.5 }],
    [150, 100, { x: 0, y: 1 }, { left: 0, top: 0, width: 150, height: 100 }, { x: 0, y: 1 }],
  ];
  for (const [w, h, at, frame, marker] of cases) {
    const got = rules.planWindow(w, h, at);
    assert.deepEqual({ left: got.left, top: got.top, width: got.width, height: got.height }, frame, `${w}x${h}`);
    assert.deepEqual({ x: +got.marker.x.toFixed(4), y: +got.marker.y.toFixed(4) }, marker, `${w}x${h} marker`);
  }
});

test('a snag\'s place and inset come from its own snapshot, else its drawing round its place, else none', () => {
  const d = drawing('a', 'Ground floor');
  const cases = [
    ['a stored snapshot and marker', snag('1', { plan_image: 'data:image/jpeg;base64,BBBB', plan_marker_x: '0.25', plan_marker_y: 0.75, drawing_id: 'a' }),
      { picture: 'data:image/jpeg;base64,BBBB', marker: { x: 0.25, y: 0.75 }, label: 'Plan location' }],
    ['the drawing round the place, clamped', snag('2', { drawing_id: 'a', location_x: 1.4, location_y: '-1' }),
      { picture: pic, location: { x: 1, y: 0 }, label: 'Ground floor' }],
    ['a place without a drawing', snag('3', { location: { x: 0.5, y: 0.5 } }), null],
    ['a drawing without a place', snag('4', { drawing_id: 'a', location_x: 'left' }), null],
    ['a drawing without a picture', snag('5', { drawing_id: 'b', location: { x: 0.5, y: 0.5 } }), null],
  ];
  const records = [d, drawing('b', 'Blank', { photo_urls: ['storage-ref-without-link'] })];
  for (const [name, s, expected] of cases) {
    const inset = rules.planInset(s, [...records, s], 7);
    if (!expected) { assert.equal(inset, null, name); continue; }
    assert.equal(inset.number, 7, name);
    for (const [k, v] of Object.entries(expected)) assert.deepEqual(inset[k], v, `${name}: ${k}`);
  }
});

test('the statement PDF is saved under the name the desktop gives it', async () => {
  const commercial = await import('../../web/client/js/commercial_rules.js');
  const cases = [
    ['one statement', { project_name: 'Harbour Lofts' }, { financial_statements: [{ id: 'a', name: ' Main works ' }] },
      'harbour-lofts-main-works-financial-statement.pdf'],
    ['several statements', { project_name: 'Quay House (Phase 2)' }, { financial_statements: [{ name: 'A' }, { name: 'B' }] },
      'quay-house-phase-2-combined-project-financial-statement.pdf'],
    ['nothing file-safe left, a blank statement name', { project_name: ' £££ ' }, { financial_statements: [{ name: '  ' }] },
      'pellorin-combined-project-financial-statement.pdf'],
  ];
  for (const [name, project, statement, file] of cases) assert.equal(commercial.pdfFileName(project, statement), file, name);
});
