-- The labour model document moves only through two procedures. Rates, actual costs and forecast
-- overrides sit in the same document that every project member plans with, while only members with
-- commercial access may see those figures: the read leaves them out for everyone else, and a save by
-- anyone else keeps the stored ones whatever it sends. The time of a save and who made it are the
-- database's, never the client's.

-- Checked for every row written from now on; a row stored before that is not an object reads as no
-- model and is replaced by the next save.
alter table public.project_labour_models
  add constraint project_labour_models_model_is_object check (jsonb_typeof(model_json) = 'object') not valid;

-- Realtime checks a changed row by reading it whole as the listener, which the column rights below
-- refuse; listeners follow this companion row instead, so the document never travels on a stream.
create table if not exists public.project_labour_model_changes (
  project_id uuid primary key references public.projects (id) on delete cascade,
  updated_at timestamptz not null default now()
);

alter table public.project_labour_model_changes enable row level security;
create policy project_labour_model_changes_select on public.project_labour_model_changes for select
  using (public.can_access_project(project_id, 'view'));
revoke all on public.project_labour_model_changes from anon;
revoke insert, update, delete, truncate, references, trigger on public.project_labour_model_changes
  from authenticated;
grant select on public.project_labour_model_changes to authenticated;

create or replace function app_private.stamp_labour_model_author() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  if auth.uid() is null then
    raise exception 'Sign in to change this labour model.' using errcode = '42501';
  end if;
  new.updated_by := auth.uid();
  new.updated_at := now();
  return new;
end
$$;

create or replace function app_private.note_labour_model_change() returns trigger
language plpgsql security definer
set search_path = ''
as $$
begin
  insert into public.project_labour_model_changes (project_id, updated_at)
  values (new.project_id, new.updated_at)
  on conflict (project_id) do update set updated_at = excluded.updated_at;
  return null;
end
$$;
revoke all on function app_private.note_labour_model_change() from public, anon, authenticated;

drop trigger if exists project_labour_models_changes on public.project_labour_models;
create trigger project_labour_models_changes after insert or update on public.project_labour_models
  for each row execute function app_private.note_labour_model_change();

drop policy if exists project_labour_models_insert on public.project_labour_models;
drop policy if exists project_labour_models_update on public.project_labour_models;
drop policy if exists project_labour_models_delete on public.project_labour_models;
revoke insert, update, delete, truncate, references, trigger on public.project_labour_models from authenticated;
revoke select on public.project_labour_models from authenticated;
grant select (project_id, updated_at, updated_by) on public.project_labour_models to authenticated;

insert into public.project_labour_model_changes (project_id, updated_at)
select l.project_id, l.updated_at from public.project_labour_models l
on conflict (project_id) do nothing;

alter publication supabase_realtime drop table public.project_labour_models;
alter publication supabase_realtime add table public.project_labour_model_changes;

-- The document without the figures only commercial members may see: the actual entries (kept and
-- archived), the forecast overrides and every role's costings.
create or replace function app_private.labour_model_without_commercial(p_model jsonb) returns jsonb
language sql immutable
set search_path = ''
as $$
  select case
    when jsonb_typeof(p_model -> 'roles') = 'array' then
      (p_model - 'actual_entries' - 'archived_actual_entries' - 'forecast_overrides')
        || jsonb_build_object('roles', (
             select coalesce(jsonb_agg(case when jsonb_typeof(r.value) = 'object' then r.value - 'costings'
                                            else r.value end order by r.ordinality), '[]'::jsonb)
             from jsonb_array_elements(p_model -> 'roles') with ordinality as r(value, ordinality)))
    else p_model - 'actual_entries' - 'archived_actual_entries' - 'forecast_overrides'
  end
$$;
revoke all on function app_private.labour_model_without_commercial(jsonb) from public, anon, authenticated;

create or replace function public.project_labour_model(p_project_id uuid) returns jsonb
language plpgsql stable security definer
set search_path = ''
as $$
declare
  v_model jsonb;
  v_commercial boolean;
begin
  if p_project_id is null or not public.can_access_project(p_project_id, 'view') then
    raise exception 'You do not have access to this labour model.' using errcode = '42501';
  end if;
  v_commercial := app_private.can_read_commercial_document(p_project_id);
  select l.model_json into v_model from public.project_labour_models l where l.project_id = p_project_id;
  if v_model is not null and not v_commercial then
    v_model := app_private.labour_model_without_commercial(v_model);
  end if;
  return jsonb_build_object('model_json', v_model, 'commercial', v_commercial);
end;
$$;
revoke all on function public.project_labour_model(uuid) from public, anon;
grant execute on function public.project_labour_model(uuid) to authenticated, service_role;

create or replace function public.save_project_labour_model(p_project_id uuid, p_model_json jsonb) returns jsonb
language plpgsql security definer
set search_path = ''
as $$
declare
  v_commercial boolean;
  v_stored jsonb;
  v_model jsonb;
  v_key text;
  v_updated_at timestamptz;
begin
  if p_project_id is null or not public.can_edit_project_feature(p_project_id, 'labour') then
    raise exception 'You do not have access to change this labour model.' using errcode = '42501';
  end if;
  if p_model_json is null or jsonb_typeof(p_model_json) <> 'object' then
    raise exception 'A labour model must be an object.' using errcode = '22023';
  end if;
  v_commercial := app_private.can_read_commercial_document(p_project_id);

  insert into public.project_labour_models (project_id, model_json) values (p_project_id, '{}'::jsonb)
  on conflict (project_id) do nothing;
  select l.model_json into v_stored from public.project_labour_models l
  where l.project_id = p_project_id
  for update;

  v_model := p_model_json;
  if not v_commercial then
    -- The figures stay as stored: the caller never saw them, so its copy cannot change or drop them.
    foreach v_key in array array['actual_entries', 'archived_actual_entries', 'forecast_overrides'] loop
      v_model := v_model - v_key;
      if v_stored ? v_key then
        v_model := v_model || jsonb_build_object(v_key, v_stored -> v_key);
      end if;
    end loop;
    if jsonb_typeof(v_model -> 'roles') = 'array' then
      v_model := v_model || jsonb_build_object('roles', (
        select coalesce(jsonb_agg(
                 case when jsonb_typeof(r.value) <> 'object' then r.value
                      else (r.value - 'costings') || coalesce((
                        select jsonb_build_object('costings', s.value -> 'costings')
                        from jsonb_array_elements(case when jsonb_typeof(v_stored -> 'roles') = 'array'
                                                       then v_stored -> 'roles' else '[]'::jsonb end) s(value)
                        where jsonb_typeof(s.value) = 'object' and s.value ? 'costings'
                          and s.value -> 'id' = r.value -> 'id'
                        limit 1), '{}'::jsonb)
                 end order by r.ordinality), '[]'::jsonb)
        from jsonb_array_elements(v_model -> 'roles') with ordinality as r(value, ordinality)));
    end if;
  end if;

  update public.project_labour_models l set model_json = v_model
  where l.project_id = p_project_id
  returning l.updated_at into v_updated_at;
  return jsonb_build_object('updated_at', v_updated_at, 'commercial', v_commercial);
end;
$$;
revoke all on function public.save_project_labour_model(uuid, jsonb) from public, anon;
grant execute on function public.save_project_labour_model(uuid, jsonb) to authenticated, service_role;
