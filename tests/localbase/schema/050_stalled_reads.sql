-- A read that holds its connection thread for a while, so that connections arriving meanwhile are
-- taken in together once it is answered.
create view public.lbq_stall as select 1 as id from pg_sleep(1.5);
grant select on public.lbq_stall to anon, authenticated;
