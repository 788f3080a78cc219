-- Values of every kind a table may hold, with the ones JSON writes in a special way (NaN and the
-- infinities, characters that need escaping, dates, arrays, domains and enums), read only.
create domain public.lbq_code as text;
create type public.lbq_mood as enum ('calm', 'busy');
create table public.lbq_values (
  id int primary key,
  t text, v varchar(10), c char(3), b boolean, i2 smallint, i8 bigint, n numeric, n2 numeric(6, 2), r real,
  d double precision, u uuid, j json, jb jsonb, ts timestamp, tz timestamptz, dt date, tm time, iv interval,
  arr int[], tarr text[], code public.lbq_code, mood public.lbq_mood, raw bytea, "we""ird key" text
);
alter table public.lbq_values enable row level security;
create policy lbq_values_read on public.lbq_values for select using (true);
insert into public.lbq_values values
  (1, 'plain', 'short', 'ab', true, -2, 9007199254740993, 1.50, 12.5, 0.1, 1e300, 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11',
   '{ "a" : [1, 2] }', '{"b": {"c": "x"}, "a": 1}', '2026-12-16 12:30:00.123456', '2026-12-16 12:30:00+02', '2026-12-16',
   '07:05:00', '1 day 02:00:00', '{1,2}', '{"a,b","c\"d"}', 'code', 'busy', '\x00ff', 'k'),
  (2, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null,
   null, null, null, null, null),
  (3, E'quote " backslash \\ tab \t line \n bell \x07 del \x7f é ✓', '', 'x', false, 0, -1, 'NaN', -0.5, '-Infinity',
   'Infinity', null, '[]', '"s"', 'infinity', '-infinity', 'infinity', '24:00:00', '-1 mons', '{1,NULL,3}', '{}',
   E'a"b', 'calm', '\x', '');
