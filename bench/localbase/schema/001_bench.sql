-- Benchmark table: 10 000 rows readable by anyone through a policy, as app tables are.
create table public.bench_items (
  id integer primary key,
  name text not null,
  value integer not null,
  note text
);
alter table public.bench_items enable row level security;
create policy bench_items_read on public.bench_items for select using (true);
insert into public.bench_items (id, name, value, note)
select i, 'item ' || i, i * 7 % 1000, repeat('x', 40) from generate_series(1, 10000) i;
