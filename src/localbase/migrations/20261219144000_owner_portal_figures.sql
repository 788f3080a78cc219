-- The owner portal's figures: who the platform administrators are, the public website's anonymous
-- visits, subscribers' recorded use and the file storage the platform holds. Only platform
-- administrators read any of it, through the procedures below; none of it is written by a client.

-- The portal counts the platform's administrators. Rows are still granted on the server only.
grant select on public.platform_admins to authenticated;
create policy platform_admins_platform_admin_read on public.platform_admins for select to authenticated
  using ((select public.is_platform_admin()));

-- One anonymous page view of the public website, written by the site's collector with the service
-- role. The two ids are random ids the site makes; nothing names a person.
create table public.website_page_views (
  id uuid primary key default gen_random_uuid(),
  occurred_at timestamptz not null default now(),
  path text not null default '/',
  page_title text,
  referrer_host text,
  device_type text,
  visitor_id text,
  session_id text
);
create index website_page_views_occurred_at_idx on public.website_page_views (occurred_at desc);
alter table public.website_page_views enable row level security;
revoke all on public.website_page_views from anon, authenticated;

-- Settings of the platform kept on the server; clients never read them directly.
create table public.platform_settings (
  key text primary key,
  value jsonb not null,
  updated_at timestamptz not null default now()
);
alter table public.platform_settings enable row level security;
revoke all on public.platform_settings from anon, authenticated;
insert into public.platform_settings (key, value)
values ('storage_quota_bytes', to_jsonb(107374182400::bigint))
on conflict (key) do nothing;

-- One reading a day of the bytes held in storage, for the monthly averages.
create table public.platform_storage_readings (
  reading_date date primary key,
  stored_bytes bigint not null,
  objects bigint not null,
  taken_at timestamptz not null default now()
);
alter table public.platform_storage_readings enable row level security;
revoke all on public.platform_storage_readings from anon, authenticated;

-- A stored object's recorded size in bytes; null when none (or no whole number) was recorded.
create or replace function app_private.stored_object_size(p_metadata jsonb) returns bigint
language sql immutable
set search_path = ''
as $$
  select case when p_metadata ->> 'size' ~ '^[0-9]{1,18}$' then (p_metadata ->> 'size')::bigint end
$$;

-- Takes today's storage reading (London calendar day) unless it has been taken already. Run by the
-- gateway's daily housekeeping and by admin_storage_usage; no client calls it.
create or replace function app_private.take_platform_storage_reading() returns void
language plpgsql security definer
set search_path = ''
as $$
begin
  insert into public.platform_storage_readings (reading_date, stored_bytes, objects)
  select (now() at time zone 'Europe/London')::date,
         coalesce(sum(app_private.stored_object_size(o.metadata)), 0),
         count(*)
  from storage.objects o
  on conflict (reading_date) do nothing;
end;
$$;
revoke all on function app_private.stored_object_size(jsonb) from public;
revoke all on function app_private.take_platform_storage_reading() from public, anon, authenticated, service_role;

-- The public website's traffic: counts for today, 7 and 30 days (London calendar days), the last 14
-- days oldest first with empty days included, the 10 most viewed pages and sources over 30 days and
-- the 20 newest visits.
create or replace function public.get_website_analytics_summary() returns jsonb
language plpgsql stable security definer
set search_path = ''
as $$
declare
  today constant date := (now() at time zone 'Europe/London')::date;
  result jsonb;
begin
  if not public.is_platform_admin() then
    raise exception 'Only platform administrators can read website activity.' using errcode = '42501';
  end if;
  with views as (
    select v.*, (v.occurred_at at time zone 'Europe/London')::date as day
    from public.website_page_views v
  ), recent as (
    select * from views where day between today - 29 and today
  )
  select jsonb_build_object(
    'views_today', (select count(*) from recent where day = today),
    'views_7d', (select count(*) from recent where day >= today - 6),
    'views_30d', (select count(*) from recent),
    'unique_visitors_30d', (select count(distinct visitor_id) from recent),
    'sessions_30d', (select count(distinct session_id) from recent),
    'total_page_views', (select count(*) from views),
    'daily_views', (
      select coalesce(jsonb_agg(jsonb_build_object('day', to_char(d.day, 'YYYY-MM-DD'), 'views', coalesce(c.views, 0))
                                order by d.day), '[]'::jsonb)
      from (select (today - n)::date as day from generate_series(0, 13) n) d
      left join (select day, count(*) as views from recent group by day) c on c.day = d.day),
    'top_pages', (
      select coalesce(jsonb_agg(jsonb_build_object('page_title', p.page_title, 'path', p.path, 'views', p.views)
                                order by p.views desc, p.path), '[]'::jsonb)
      from (select r.path, max(nullif(btrim(r.page_title), '')) as page_title, count(*) as views
            from recent r group by r.path order by count(*) desc, r.path limit 10) p),
    'top_sources', (
      select coalesce(jsonb_agg(jsonb_build_object('source', s.source, 'views', s.views)
                                order by s.views desc, s.source nulls first), '[]'::jsonb)
      from (select nullif(btrim(r.referrer_host), '') as source, count(*) as views
            from recent r group by 1 order by count(*) desc, 1 nulls first limit 10) s),
    'recent_views', (
      select coalesce(jsonb_agg(jsonb_build_object('path', n.path, 'page_title', n.page_title,
                                                   'referrer_host', n.referrer_host, 'device_type', n.device_type,
                                                   'occurred_at', n.occurred_at)
                                order by n.occurred_at desc, n.id), '[]'::jsonb)
      from (select * from views order by occurred_at desc, id limit 20) n)
  ) into result;
  return result;
end;
$$;

-- Subscribers' recorded use over the last p_days days (30, 90 or 365, today included): one row per
-- workspace and device group.
create or replace function public.admin_subscriber_usage(p_days integer)
returns table (workspace_id text, device_group text, active_days integer, active_members integer,
               member_days integer, last_used_on text)
language plpgsql stable security definer
set search_path = ''
as $$
declare
  today constant date := (now() at time zone 'utc')::date;
begin
  if not public.is_platform_admin() then
    raise exception 'Only platform administrators can read subscriber usage.' using errcode = '42501';
  end if;
  if p_days is null or p_days not in (30, 90, 365) then
    raise exception 'The usage period must be 30, 90 or 365 days.' using errcode = '22023';
  end if;
  return query
    select d.workspace_id::text, d.device_group,
           count(distinct d.usage_date)::integer, count(distinct d.user_id)::integer, count(*)::integer,
           to_char(max(d.usage_date), 'YYYY-MM-DD')
    from public.subscriber_usage_days d
    where d.usage_date > today - p_days and d.usage_date <= today
    group by d.workspace_id, d.device_group
    order by d.workspace_id, d.device_group;
end;
$$;

-- The file storage the platform holds now against its quota, with the last 12 months newest first:
-- the average of the daily readings and the bytes of the files still held by their upload month.
-- Takes today's reading when it is missing.
create or replace function public.admin_storage_usage() returns jsonb
language plpgsql security definer
set search_path = ''
as $$
declare
  this_month constant date := date_trunc('month', now() at time zone 'Europe/London')::date;
  result jsonb;
begin
  if not public.is_platform_admin() then
    raise exception 'Only platform administrators can read storage usage.' using errcode = '42501';
  end if;
  perform app_private.take_platform_storage_reading();
  with sized as (
    select app_private.stored_object_size(o.metadata) as size,
           date_trunc('month', o.created_at at time zone 'Europe/London')::date as month
    from storage.objects o
  ), months as (
    select (this_month - make_interval(months => n))::date as month from generate_series(0, 11) n
  )
  select jsonb_build_object(
    'stored_bytes', (select coalesce(sum(size), 0) from sized),
    'quota_bytes', coalesce((select case when jsonb_typeof(s.value) = 'number' then s.value end
                             from public.platform_settings s where s.key = 'storage_quota_bytes'), '0'::jsonb),
    'as_of', now(),
    'objects', (select count(*) from sized),
    'unknown_sizes', (select count(*) from sized where size is null),
    'months', (
      select jsonb_agg(jsonb_build_object(
               'month', to_char(m.month, 'YYYY-MM-DD'),
               'sampled_days', (select count(*) from public.platform_storage_readings r
                                where date_trunc('month', r.reading_date)::date = m.month),
               'average_bytes', (select round(avg(r.stored_bytes)) from public.platform_storage_readings r
                                 where date_trunc('month', r.reading_date)::date = m.month),
               'retained_upload_bytes', (select coalesce(sum(z.size), 0) from sized z where z.month = m.month))
             order by m.month desc)
      from months m)
  ) into result;
  return result;
end;
$$;

revoke all on function public.get_website_analytics_summary() from public, anon, service_role;
revoke all on function public.admin_subscriber_usage(integer) from public, anon, service_role;
revoke all on function public.admin_storage_usage() from public, anon, service_role;
grant execute on function public.get_website_analytics_summary() to authenticated;
grant execute on function public.admin_subscriber_usage(integer) to authenticated;
grant execute on function public.admin_storage_usage() to authenticated;
