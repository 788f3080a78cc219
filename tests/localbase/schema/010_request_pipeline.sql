-- Tables of the request-pipeline tests: items with parts, written only through the service key.
create table public.lbq_items (
  id bigint primary key,
  k text not null,
  amount numeric not null default 0
);

create table public.lbq_parts (
  id bigint primary key,
  item_id bigint not null references public.lbq_items (id) on delete cascade,
  k text not null
);

alter table public.lbq_items enable row level security;
alter table public.lbq_parts enable row level security;
create policy lbq_items_read on public.lbq_items for select using (true);
create policy lbq_parts_read on public.lbq_parts for select using (true);

-- Rows the standard-client tests stream and cast, apart from the tables above.
create table public.lbq_events (
  id bigint primary key,
  k text not null,
  amount numeric not null default 0
);
alter table public.lbq_events enable row level security;
create policy lbq_events_read on public.lbq_events for select using (true);
alter publication supabase_realtime add table public.lbq_events;

-- Calls of every kind the REST layer supports, and one it does not (a procedure).
create function public.lb_count_all(variadic v int[]) returns int
language sql immutable as $$ select coalesce(array_length(v, 1), 0) $$;

create function public.lb_refuse(reason text) returns void
language plpgsql as $$
begin
  raise exception using errcode = 'PT402', message = reason;
end
$$;

create procedure public.lb_procedure(a int) language sql as $$ select a $$;

grant execute on function public.lb_count_all(int[]), public.lb_refuse(text) to anon, authenticated;
grant execute on procedure public.lb_procedure(int) to anon, authenticated;
